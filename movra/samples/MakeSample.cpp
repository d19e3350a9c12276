// Draws Movra's sample interface, a 1280 x 800 appointment-booking screen, and
// writes it with its two layouts (the text layout the recording window would
// write and an XML layout) into the folder given on the command line:
//
//   cmake --build <build> --target movra_make_sample
//   <build>/movra/movra_make_sample data/movra/samples
//
// The button table below is the single source of the picture and both layouts.

#include <cstdio>
#include <string>
#include <vector>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

struct Button {
    int left, top, width, height;
    const char* caption;
    QColor fill;
};

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

const QColor kNav(226, 234, 244);
const QColor kSlot(255, 255, 255);
const QColor kTaken(214, 214, 214);
const QColor kPrimary(26, 115, 72);
const QColor kPlain(240, 240, 240);
const QColor kHeader(22, 54, 98);

std::vector<Button> buttons() {
    std::vector<Button> list = {
        {1176, 16, 36, 36, "?", QColor(60, 96, 150)},
        {1224, 16, 36, 36, "X", QColor(170, 48, 48)},
        {20, 104, 200, 48, "Home", kNav},
        {20, 164, 200, 48, "Appointments", kNav},
        {20, 224, 200, 48, "Prescriptions", kNav},
        {20, 284, 200, 48, "Messages", kNav},
        {20, 344, 200, 48, "Settings", kNav},
    };
    // Two rows of morning times, one row of afternoon times below its own heading.
    const char* times[] = {"09:00", "09:30", "10:00", "10:30", "11:00", "11:30",
                           "12:00", "12:30", "14:00", "14:30", "15:00", "15:30"};
    const int rowTops[] = {236, 308, 468};
    for (int i = 0; i < 12; ++i) {
        const int row = i / 4, col = i % 4;
        list.push_back({300 + col * 136, rowTops[row], 96, 40, times[i], (i == 5 || i == 10) ? kTaken : kSlot});
    }
    list.push_back({300, 700, 132, 52, "Back", kPlain});
    list.push_back({1060, 700, 180, 52, "Confirm", kPrimary});
    return list;
}

void drawScreen(QImage& image, const std::vector<Button>& list) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(image.rect(), QColor(250, 250, 247));

    // Header and navigation panel.
    p.fillRect(QRect(0, 0, kWidth, 68), kHeader);
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 20, QFont::Bold));
    p.drawText(QRect(24, 0, 640, 68), Qt::AlignVCenter, "Riverside Clinic");
    p.fillRect(QRect(0, 68, 240, kHeight - 68), QColor(242, 246, 251));
    p.setPen(QColor(200, 208, 218));
    p.drawLine(240, 68, 240, kHeight);

    // Page heading and the week strip above the slots.
    p.setPen(QColor(30, 30, 30));
    p.setFont(QFont("DejaVu Sans", 18, QFont::Bold));
    p.drawText(QPoint(300, 120), "Book an appointment");
    p.setFont(QFont("DejaVu Sans", 12));
    p.setPen(QColor(80, 80, 80));
    p.drawText(QPoint(300, 156), "Dr. Amara Okafor - General practice - Tuesday 14 May");
    p.drawText(QPoint(300, 208), "Morning");
    p.drawText(QPoint(300, 440), "Afternoon");
    p.drawText(QPoint(300, 600), "Grey times are taken. Choose a free time, then Confirm.");

    // The side card with the appointment summary.
    p.setPen(QColor(200, 208, 218));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRect(900, 236, 340, 300), 10, 10);
    p.setPen(QColor(30, 30, 30));
    p.setFont(QFont("DejaVu Sans", 13, QFont::Bold));
    p.drawText(QPoint(924, 276), "Your appointment");
    p.setFont(QFont("DejaVu Sans", 12));
    p.drawText(QPoint(924, 316), "Clinic: Riverside, room 4");
    p.drawText(QPoint(924, 346), "Length: 15 minutes");
    p.drawText(QPoint(924, 376), "Time: not chosen yet");

    for (const Button& b : list) {
        const QRect r(b.left, b.top, b.width, b.height);
        p.setPen(QPen(QColor(120, 130, 145), 1));
        p.setBrush(b.fill);
        p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 6, 6);
        const bool dark = b.fill.lightness() < 128;
        p.setPen(dark ? Qt::white : QColor(20, 20, 20));
        p.setFont(QFont("DejaVu Sans", b.height < 40 ? 13 : 12, QFont::DemiBold));
        p.drawText(r, Qt::AlignCenter, b.caption);
    }
}

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: movra_make_sample FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::vector<Button> list = buttons();

    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    drawScreen(image, list);
    if (!image.save(folder + "/SampleInterface.bmp", "BMP")) {
        std::fprintf(stderr, "cannot write the picture\n");
        return 1;
    }

    QString text;
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <visual>\n"
                  "    <SCREEN type=\"visual\" name=\"Book an appointment\">\n";
    for (const Button& b : list) {
        text += QString("%1,%2,%3,%4\r\n").arg(b.left).arg(b.top).arg(b.width).arg(b.height);
        // Left and top as fractions of the screen, exact enough to give the same pixels back.
        xml += QString("      <item type=\"button\" name=\"%1\" caption=\"%1\" tab=\"0\" enabled=\"true\" "
                       "visible=\"true\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"/>\n")
                   .arg(QString(b.caption).toHtmlEscaped())
                   .arg(double(b.left) / kWidth, 0, 'g', 10)
                   .arg(double(b.top) / kHeight, 0, 'g', 10)
                   .arg(b.width)
                   .arg(b.height);
    }
    xml += "      <item type=\"label\" name=\"Heading\" caption=\"Book an appointment\" tab=\"0\" enabled=\"true\" "
           "visible=\"true\" x=\"0.234375\" y=\"0.1125\" width=\"300\" height=\"30\"/>\n";
    xml += "    </SCREEN>\n  </visual>\n</config>\n";
    if (!writeText(folder + "/SampleInterface.txt", text) || !writeText(folder + "/SampleInterface.xml", xml)) {
        std::fprintf(stderr, "cannot write the layouts\n");
        return 1;
    }
    return 0;
}
