// The modal alert box on Linux: a GTK 3 message dialog, or one line on stderr without a display.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/alert.h"
#include "platform/linux/gtk_session.h"
#include "platform/linux/gtk_thread.h"
#include "platform/linux/hooks_state.h"

namespace platform {

namespace {

GtkMessageType messageTypeOf(int style) {
    switch (style) {
        case AlertStyleInformational: return GTK_MESSAGE_INFO;
        case AlertStyleCritical: return GTK_MESSAGE_ERROR;
        default: return GTK_MESSAGE_WARNING;
    }
}

// One line, so that a log stays one record per box.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Shows the dialog and waits for its button; on the GTK thread.
int showAlertDialog(const Alert& alert) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, messageTypeOf(alert.style),
                                               GTK_BUTTONS_NONE, "%s", alert.messageText.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert.informativeText.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), alert.messageText.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    for (size_t i = 0; i < alert.buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), alert.buttons[i].c_str(),
                              kAlertFirstButtonReturn + static_cast<int>(i));
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    drainGtkEvents();
    const int last = kAlertFirstButtonReturn + static_cast<int>(alert.buttons.size());
    return response >= kAlertFirstButtonReturn && response < last ? response : kAlertNoButton;
}

}  // namespace

int runModalAlert(const Alert& alert) {
    if (!gtkDisplayAvailable()) {
        std::fprintf(stderr, "%s: %s\n", oneLine(alert.messageText).c_str(),
                     oneLine(alert.informativeText).c_str());
        std::fflush(stderr);
        return kAlertNoButton;
    }
    int response = kAlertNoButton;
    runOnGtkThread([&] { response = showAlertDialog(alert); });
    return response;
}

}  // namespace platform
