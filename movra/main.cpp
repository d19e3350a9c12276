#include "common/ui/GuardedApplication.h"
#include "common/ui/QtHelpers.h"
#include "common/ui/frmSplash.h"
#include "movra/ui/frmParam.h"

int main(int argc, char* argv[]) {
    velmora::GuardedApplication app(argc, argv);
    velmora::initProgram(app, argv[0], "Movra");

    velmora::frmSplash::Settings splash{"Movra", "Motor Impairment Simulator", "Version: 2.0",
                                        velmora::ProgramArtKind::Motor,
                                        velmora::frmSplash::ReactingPicture::None};
    auto* splashWindow = new velmora::frmSplash(splash, [&app] {
        auto* form = new velmora::movra::frmParam;
        // Closing the Describe User form ends the program, with every window it opened.
        QObject::connect(form, &QObject::destroyed, &app, &QCoreApplication::quit);
        return form;
    });
    splashWindow->show();
    return app.exec();
}
