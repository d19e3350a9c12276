#include "common/ui/GuardedApplication.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtHelpers.h"
#include "launcher/ui/Form1.h"

int main(int argc, char* argv[]) {
    velmora::GuardedApplication app(argc, argv);
    velmora::initProgram(app, argv[0], "Simulator");
    velmora::QtMessageService messages;
    velmora::DetachedProgramStarter starter;
    velmora::Form1 form(messages, starter);
    messages.setParent(&form);
    form.show();
    return app.exec();
}
