#include <QApplication>
#include <QWidget>

#include "common/ui/QtHelpers.h"
#include "common/ui/frmSplash.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    velmora::initProgram(app, argv[0], "Movra");

    velmora::frmSplash::Settings splash{"Movra", "Motor Impairment Simulator", "Version: 2.0",
                                        velmora::ProgramArtKind::Motor,
                                        velmora::frmSplash::ReactingPicture::None};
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
