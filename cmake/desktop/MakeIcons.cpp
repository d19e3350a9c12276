// Draws the desktop icons of the four programs from the launcher's own pictures
// and writes them as hicolor theme PNGs into the folder given on the command line:
//
//   cmake --build <build> --target velmora_make_icons
//   <build>/velmora_make_icons cmake/desktop/icons
//
// The shipped icons are this program's output; draw them again after changing
// the pictures.

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include "common/ui/ProgramArt.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_make_icons FOLDER\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    struct Icon {
        const char* name;
        velmora::ProgramArtKind art;
    };
    const Icon icons[] = {
        {"velmora-simulator", velmora::ProgramArtKind::Suite},
        {"velmora-movra", velmora::ProgramArtKind::Motor},
        {"velmora-optrel", velmora::ProgramArtKind::Visual},
        {"velmora-audrin", velmora::ProgramArtKind::Hearing},
    };
    for (int size : {32, 48, 64, 128, 256}) {
        const QString dir = QString("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
            return 1;
        }
        for (const Icon& icon : icons) {
            const QString file = dir + "/" + icon.name + ".png";
            if (!velmora::drawProgramArt(icon.art, size).save(file, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
