#pragma once
// What Audrin's windows ask of the outside world: message boxes, the per-form
// file dialogs and a progress display for long work. The windows fill in Qt
// implementations for whatever is left null; tests pass scripted doubles.

#include <optional>
#include <string>

#include "common/core/Dialogs.h"

namespace velmora::audrin {

// Progress of one piece of long work (a long sound, a batch) with a way to
// cancel it.
class ProgressService {
public:
    virtual ~ProgressService() = default;
    virtual void start(const std::string& label) = 0;
    // `fraction` of the work is done (0 to 1); false once the user has cancelled.
    virtual bool update(double fraction, const std::string& label = {}) = 0;
    virtual void finish() = 0;
};

// Asks for a folder (the batch window's result folder).
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The chosen folder, or nullopt when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) = 0;
};

struct AudrinServices {
    MessageService* messages = nullptr;
    FileDialogService* dialog = nullptr;       // the Describe User form's dialog
    FileDialogService* batchDialog = nullptr;  // the batch window's own dialog
    ProgressService* progress = nullptr;
    FolderChooser* folders = nullptr;          // the batch window's result folder
};

}  // namespace velmora::audrin
