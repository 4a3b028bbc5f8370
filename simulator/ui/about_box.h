#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace nidora {

constexpr const char* kAppTitle = "NidoraSim";
constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 11;

// Help, "About": the program's title and version.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Starts the system information program the registry names, or says
    // that there is none. No control of the box calls it.
    void StartSysInfo();

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace nidora
