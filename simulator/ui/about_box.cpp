/*
 * Builds the about dialog in its constructor, from labels and one button at fixed places, and can
 * start a system information program. There is no layout object: positions and sizes are given in
 * twips and turned into pixels, so the dialog's own size is fixed to match. Nothing in the dialog
 * changes after it is built.
 */
#include "ui/about_box.h"

#include "core/registry_value.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/pictures.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace nidora {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ") + kAppTitle);
    setFixedSize(Px(5700), Px(3200));

    // The controls are children of the dialog, which deletes them with itself.
    auto* picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setPixmap(IconPixmap(Px(720)));
    PlaceTwips(picIcon, 240, 240, 720, 720);

    lblTitle = new QLabel(kAppTitle, this);
    lblTitle->setObjectName("lblTitle");
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    PlaceTwips(lblTitle, 1200, 240, 4260, 480);

    lblVersion = new QLabel(QStringLiteral("Version %1.%2.%3")
                                .arg(kVersionMajor)
                                .arg(kVersionMinor)
                                .arg(kVersionRevision),
                            this);
    lblVersion->setObjectName("lblVersion");
    PlaceTwips(lblVersion, 1200, 780, 4260, 300);

    lblDescription =
        new QLabel("A simulator of a four-channel control box: record a sequence of channel "
                   "switchings and watch it run on a model.",
                   this);
    lblDescription->setObjectName("lblDescription");
    // The sentence is too long for one line of this width, so the label is made 720 high to hold
    // it wrapped.
    lblDescription->setWordWrap(true);
    PlaceTwips(lblDescription, 1200, 1140, 4260, 720);

    auto* Line1 = new QFrame(this);
    Line1->setObjectName("Line1");
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    PlaceTwips(Line1, 240, 1980, 5220, 60);

    Label1 = new QLabel("Sequences are saved as .nid files.", this);
    Label1->setObjectName("Label1");
    PlaceTwips(Label1, 240, 2160, 3900, 600);

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 4260, 2520, 1200, 420);
    // Ends the dialog's exec() with Accepted; as the default button it also answers the Enter key.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAbout::StartSysInfo()
{
    // Two failures end in the same message: no program found, or one found that would not start.
    // Only a successful start returns early.
    if (auto program = FindSysInfoProgram(platform::Registry::Default())) {
        if (platform::StartProcess({platform::NativePath(*program)}, {}))
            return;
    }
    QMessageBox::information(this, kAppTitle, "System Information Is Unavailable At This Time",
                             QMessageBox::Ok);
}

} // namespace nidora
