#include "common/ui/GuardedApplication.h"
#include "common/ui/QtHelpers.h"
#include "common/ui/frmSplash.h"
#include "optrel/ui/frmPreProcessing.h"

int main(int argc, char* argv[]) {
    velmora::GuardedApplication app(argc, argv);
    velmora::initProgram(app, argv[0], "Optrel");

    velmora::frmSplash::Settings splash{"Optrel", "Visual Impairment Simulator", "Version: 2.0",
                                        velmora::ProgramArtKind::Visual,
                                        velmora::frmSplash::ReactingPicture::Picture1};
    auto* splashWindow = new velmora::frmSplash(splash, [&app] {
        auto* form = new velmora::optrel::frmPreProcessing;
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the main window ends the program, whatever else is open.
        QObject::connect(form, &QObject::destroyed, &app, &QApplication::quit);
        return form;
    });
    splashWindow->show();
    return app.exec();
}
