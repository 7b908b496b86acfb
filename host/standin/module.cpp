// Loading the effect's shared library and answering its dialogs.
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "host/standin/library.h"
#include "host/standin/standin.h"
#include "platform/dialog_hooks.h"

namespace standin {

// ---------------------------------------------------------------------------------------------
// Dialogs

void Dialogs::answerNextChooser(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(Answer{1, path});
}

void Dialogs::cancelNextChooser() {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(Answer{2, {}});
}

void Dialogs::failNextChooser() {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(Answer{0, {}});
}

void Dialogs::setMessageBoxSelection(int selection) {
    std::lock_guard<std::mutex> guard(mutex_);
    selection_ = selection;
}

std::vector<MessageBoxCall> Dialogs::messageBoxes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return boxes_;
}

std::vector<FileDialogCall> Dialogs::chooserCalls() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return choosers_;
}

void Dialogs::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    boxes_.clear();
    choosers_.clear();
    queue_.clear();
}

int Dialogs::onMessageBox(void* ctx, const char* title, const char* message, int style, int buttons) {
    auto* self = static_cast<Dialogs*>(ctx);
    std::lock_guard<std::mutex> guard(self->mutex_);
    self->boxes_.push_back(MessageBoxCall{title ? title : "", message ? message : "", style, buttons});
    return self->selection_;
}

int Dialogs::answer(FileDialogCall call, char** outPath) {
    std::lock_guard<std::mutex> guard(mutex_);
    choosers_.push_back(std::move(call));
    if (outPath) *outPath = nullptr;
    if (queue_.empty()) return 2;
    Answer next = queue_.front();
    queue_.erase(queue_.begin());
    if (next.result == 1) {
        if (!outPath) return 0;
        *outPath = static_cast<char*>(std::malloc(next.path.size() + 1));
        if (!*outPath) return 0;
        std::memcpy(*outPath, next.path.c_str(), next.path.size() + 1);
    }
    return next.result;
}

int Dialogs::onOpenDialog(void* ctx, const char* filterList, const char* defaultPath, char** outPath) {
    FileDialogCall call;
    call.kind = FileDialogCall::Open;
    call.filterList = filterList ? filterList : "";
    call.defaultPath = defaultPath ? defaultPath : "";
    return static_cast<Dialogs*>(ctx)->answer(std::move(call), outPath);
}

int Dialogs::onPickFolder(void* ctx, const char* defaultPath, char** outPath) {
    FileDialogCall call;
    call.kind = FileDialogCall::Folder;
    call.defaultPath = defaultPath ? defaultPath : "";
    return static_cast<Dialogs*>(ctx)->answer(std::move(call), outPath);
}

// ---------------------------------------------------------------------------------------------
// Module

std::shared_ptr<Module> Module::load(const std::string& path) {
    // One Module per library: the hooks are process-wide inside the plug-in, so two Modules of
    // the same file would take them from each other.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<Module>> loaded;
    std::lock_guard<std::mutex> guard(mutex);
    if (auto existing = loaded[path].lock()) return existing;

    std::string why;
    void* library = openLibrary(path, why);
    if (!library) throw std::runtime_error("cannot load the plug-in " + path + ": " + why);
    std::shared_ptr<Module> module(new Module);
    module->library_ = library;
    module->path_ = path;
    module->entry_ = reinterpret_cast<PF_EntryPointFunc>(librarySymbol(library, "EntryPointFunc"));
    if (!module->entry_) throw std::runtime_error("the plug-in " + path + " exports no EntryPointFunc");
    module->setHooks_ = reinterpret_cast<KolvaneSetDialogHooksFunc>(librarySymbol(library, "KolvaneSetDialogHooks"));
    if (module->setHooks_) {
        KolvaneDialogHooks hooks{&module->dialogs_, &Dialogs::onMessageBox, &Dialogs::onOpenDialog,
                                 &Dialogs::onPickFolder};
        module->setHooks_(&hooks);
    }
    loaded[path] = module;
    return module;
}

Module::~Module() {
    if (setHooks_) setHooks_(nullptr);
    if (library_) closeLibrary(library_);
}

void* Module::symbol(const char* name) const { return librarySymbol(library_, name); }

}  // namespace standin
