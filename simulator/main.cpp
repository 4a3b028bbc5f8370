#include "ui/form1.h"
#include "ui/pictures.h"
#include "ui/wave_player.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("NidoraSim");
    QApplication::setWindowIcon(nidora::IconPixmap(64));
    int rc = 0;
    {
        nidora::Form1 window(nidora::SteadyClock(), nidora::MakeQtDialogs());
        window.show();
        rc = QApplication::exec();
    }
    nidora::ShutdownWavePlayer();
    return rc;
}
