// The native-file-dialog calls on Linux, shown as GTK 3 file choosers. A host's dialog hooks answer
// instead when installed.
#include <gtk/gtk.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/gtk_session.h"
#include "platform/linux/gtk_thread.h"
#include "platform/linux/hooks_state.h"
#include "platform/nfd.h"

namespace {

struct GFreeDeleter {
    void operator()(char* p) const { g_free(p); }
};
using GString_ptr = std::unique_ptr<char, GFreeDeleter>;

std::vector<std::string> splitAt(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == delimiter) {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// "*.cube" matching any letter case: "*.[cC][uU][bB][eE]"; other characters in brackets too, so
// that none of them acts as a wildcard.
std::string caseInsensitivePattern(const std::string& extension) {
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        pattern += '[';
        if (std::isalpha(c)) {
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
        } else {
            pattern += static_cast<char>(c);
        }
        pattern += ']';
    }
    return pattern;
}

// One filter with every listed extension first (so all LUT files show at once), then one per group.
void addFilters(GtkFileChooser* chooser, const char* filterList) {
    if (!filterList || !*filterList) return;
    std::vector<std::vector<std::string>> groups;
    for (const std::string& group : splitAt(filterList, ';')) groups.push_back(splitAt(group, ','));
    if (groups.empty()) return;

    auto describe = [](const std::vector<std::string>& extensions) {
        std::string name;
        for (const std::string& e : extensions) name += (name.empty() ? "*." : ", *.") + e;
        return name;
    };
    std::vector<std::string> all;
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    if (groups.size() > 1) groups.insert(groups.begin(), all);

    for (const auto& extensions : groups) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, describe(extensions).c_str());
        for (const std::string& e : extensions) gtk_file_filter_add_pattern(filter, caseInsensitivePattern(e).c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the reference
    }
}

// Shows the chooser and waits for the answer; on the GTK thread.
nfdresult_t showChooser(GtkFileChooserAction action, const char* title, const char* filterList,
                        const char* defaultPath, nfdchar_t** outPath) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    addFilters(chooser, filterList);
    if (defaultPath && *defaultPath) gtk_file_chooser_set_current_folder(chooser, defaultPath);

    nfdresult_t result = NFD_CANCEL;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        GString_ptr chosen(gtk_file_chooser_get_filename(chooser));
        if (chosen) {
            *outPath = strdup(chosen.get());
            result = *outPath ? NFD_OKAY : NFD_ERROR;
        } else {
            result = NFD_ERROR;  // a location without a local path
        }
    }
    gtk_widget_destroy(dialog);
    platform::drainGtkEvents();
    return result;
}

nfdresult_t runChooser(GtkFileChooserAction action, const char* title, const char* filterList,
                       const char* defaultPath, nfdchar_t** outPath) {
    if (!platform::gtkDisplayAvailable()) {
        std::fprintf(stderr, "%s: no display to show it on\n", title);
        std::fflush(stderr);
        return NFD_ERROR;
    }
    nfdresult_t result = NFD_ERROR;
    platform::runOnGtkThread([&] { result = showChooser(action, title, filterList, defaultPath, outPath); });
    return result;
}

nfdresult_t hookResult(int answer, nfdchar_t** outPath) {
    if (answer == NFD_OKAY && *outPath) return NFD_OKAY;
    if (answer == NFD_OKAY) return NFD_ERROR;  // a choice without a path
    std::free(*outPath);
    *outPath = nullptr;
    return answer == NFD_CANCEL ? NFD_CANCEL : NFD_ERROR;
}

}  // namespace

extern "C" nfdresult_t NFD_OpenDialog(const nfdchar_t* filterList, const nfdchar_t* defaultPath,
                                      nfdchar_t** outPath) {
    if (!outPath) return NFD_ERROR;
    *outPath = nullptr;
    KolvaneDialogHooks hooks;
    if (platform::currentDialogHooks(&hooks) && hooks.openDialog)
        return hookResult(hooks.openDialog(hooks.ctx, filterList, defaultPath, outPath), outPath);
    return runChooser(GTK_FILE_CHOOSER_ACTION_OPEN, "Open File", filterList, defaultPath, outPath);
}

extern "C" nfdresult_t NFD_PickFolder(const nfdchar_t* defaultPath, nfdchar_t** outPath) {
    if (!outPath) return NFD_ERROR;
    *outPath = nullptr;
    KolvaneDialogHooks hooks;
    if (platform::currentDialogHooks(&hooks) && hooks.pickFolder)
        return hookResult(hooks.pickFolder(hooks.ctx, defaultPath, outPath), outPath);
    return runChooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Select Folder", nullptr, defaultPath, outPath);
}
