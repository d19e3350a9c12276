#include <QApplication>
#include <QWidget>

#include "common/ui/QtHelpers.h"
#include "common/ui/frmSplash.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    velmora::initProgram(app, argv[0], "Audrin");

    velmora::frmSplash::Settings splash{"Audrin", "Hearing Impairment Simulator", "Version: 1.0",
                                        velmora::ProgramArtKind::Hearing,
                                        velmora::frmSplash::ReactingPicture::Picture2};
    auto* splashWindow = new velmora::frmSplash(splash, [] {
        auto* form = new QWidget;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setWindowTitle("Describe User");
        form->resize(640, 480);
        return form;
    });
    splashWindow->show();
    return app.exec();
}
