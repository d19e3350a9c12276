#include "audrin/ui/frmParam.h"
#include "common/ui/GuardedApplication.h"
#include "common/ui/QtHelpers.h"
#include "common/ui/frmSplash.h"

int main(int argc, char* argv[]) {
    velmora::GuardedApplication app(argc, argv);
    velmora::initProgram(app, argv[0], "Audrin");
    // Audrin ends when its last window closes: the Describe User form, the
    // result window and the batch window each keep it running.
    app.setQuitOnLastWindowClosed(true);

    velmora::frmSplash::Settings splash{"Audrin", "Hearing Impairment Simulator", "Version: 1.0",
                                        velmora::ProgramArtKind::Hearing,
                                        velmora::frmSplash::ReactingPicture::Picture2};
    auto* splashWindow = new velmora::frmSplash(splash, [] { return new velmora::audrin::frmParam; });
    splashWindow->show();
    return app.exec();
}
