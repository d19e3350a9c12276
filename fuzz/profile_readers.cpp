// The user profile document through each program's own reader and writer, on
// arbitrary file content: Movra's, Optrel's and Audrin's Describe User forms
// (offscreen) load it as "Load User Profile" does, then Movra and Optrel save
// with it as the template. No crash, no undefined behaviour, and a save that
// reports success always leaves a document that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QApplication>

#include "audrin/ui/frmParam.h"
#include "common/core/ProfileDocument.h"
#include "common/core/ProgramFolder.h"
#include "movra/ui/frmParam.h"
#include "optrel/ui/frmPreProcessing.h"

using namespace velmora;

namespace {

class QuietMessages : public MessageService {
public:
    void showMessage(const std::string&, const std::string&, MessageIcon) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};

// Every choice of this dialog is the same file: the saved profile.
class FixedDialog : public FileDialogService {
public:
    explicit FixedDialog(std::string file) : m_file(std::move(file)) {}

protected:
    std::optional<std::string> askOpen(const std::string&, const std::string&) override { return m_file; }
    std::optional<std::string> askSave(const std::string&, const std::string&) override { return m_file; }

private:
    std::string m_file;
};

struct Programs {
    std::string folder, input, saved;
    QuietMessages messages;
    std::optional<FixedDialog> dialog;
    RandomSource random = RandomSource::reproducible(1);
    std::optional<QApplication> app;
    movra::frmParam* movraForm = nullptr;
    optrel::frmPreProcessing* optrelForm = nullptr;
    audrin::frmParam* audrinForm = nullptr;

    Programs() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-profile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        input = folder + "/input.xml";
        saved = folder + "/saved.xml";
        // Movra's form reads its tables and default profiles beside the program.
        fs::copy(fs::path(VELMORA_SOURCE_DIR) / "data/movra", folder, fs::copy_options::recursive);
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/common/DemoUser.xml", folder + "/DemoUser.xml");
        setProgramFolder(folder);
        dialog.emplace(saved);

        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "profile_readers";
        static char* argv[] = {name, nullptr};
        app.emplace(argc, argv);
        movraForm = new movra::frmParam(movra::MovraServices{&messages, &*dialog, &random});
        optrelForm = new optrel::frmPreProcessing(optrel::OptrelServices{&messages, &*dialog, &random});
        audrinForm = new audrin::frmParam(audrin::AudrinServices{&messages, &*dialog, &*dialog, nullptr});
    }
};

Programs& programs() {
    static Programs* instance = new Programs;
    return *instance;
}

// A save that says it wrote the profile must leave a whole, readable document.
void checkSaved(bool written, const std::string& path) {
    if (!written) return;
    ProfileDocument again;
    if (!again.load(path).ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Programs& p = programs();
    std::ofstream(p.input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::filesystem::remove(p.saved);

    p.movraForm->loadProfileFile(p.input);
    p.optrelForm->loadProfileFile(p.input);
    p.audrinForm->loadProfileFile(p.input);

    // The loaded document is the template of each writer.
    p.movraForm->saveUserProfile();
    checkSaved(std::filesystem::exists(p.saved), p.saved);
    std::filesystem::remove(p.saved);
    p.optrelForm->profileSession().setProfileFile(p.input);
    checkSaved(p.optrelForm->profileSession().save(p.optrelForm->profileValues(), *p.dialog, p.messages), p.saved);
    return 0;
}
