/*
 * Runs Qt's file dialog for a request and returns the chosen path with the number of the chosen
 * filter. The request's filters become Qt name filters, and the dialog finds the selected one
 * again by its text. Accepting goes through the request's check, which can refuse a name and leave
 * the dialog open. Filter texts and the suggested name are converted from cp1252, while the folder
 * and the chosen path are passed as UTF-8.
 */
#include "platform/qt/qt_file_dialog.h"

#include "platform/qt/qt_msgbox.h"
#include "platform/strings.h"
#include "platform/trace.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {

QString FromEngine(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// "Pictures (*.bmp)" with the upper-case spelling of each pattern beside it,
// since names on this system keep their case; "*.*" means every file here.
QString QtFilter(const FileFilter& filter)
{
    // "Bitmaps (*.bmp)" with the pattern "*.bmp;*.*" ends as "Bitmaps (*.bmp *.BMP *)".
    QStringList patterns;
    for (const QString& p : FromEngine(filter.pattern).split(';', Qt::SkipEmptyParts)) {
        const QString pattern = p.trimmed();
        if (pattern == "*.*" || pattern == "*") {
            patterns << "*";
            continue;
        }
        patterns << pattern;
        if (pattern.toUpper() != pattern)
            patterns << pattern.toUpper();
    }
    // The description names its own patterns; they give way to the list.
    QString description = FromEngine(filter.description).trimmed();
    // A description that is only a bracket is kept, as cutting it would leave nothing.
    if (description.endsWith(')') && description.lastIndexOf('(') > 0)
        description = description.left(description.lastIndexOf('(')).trimmed();
    return description + " (" + patterns.join(' ') + ")";
}

class CImpExpFileDialog final : public QFileDialog
{
public:
    CImpExpFileDialog(QWidget* parent, const FileDialogRequest& request, QStringList filters)
        : QFileDialog(parent), m_request(request), m_filters(std::move(filters))
    {
    }

protected:
    // Returning without the base call keeps the dialog open. An empty choice or a folder skips the
    // check and is left to Qt's own handling.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty() || QFileInfo(files.front()).isDir() || !m_request.check) {
            QFileDialog::accept();
            return;
        }
        if (m_request.check(files.front().toStdString(), FilterIndex()))
            QFileDialog::accept();
    }

public:
    // Counts from 1 as request.filterIndex does, with 0 for a filter not in the list. Filters with
    // equal text give the number of the first.
    int FilterIndex() const
    {
        const int i = int(m_filters.indexOf(selectedNameFilter()));
        return i < 0 ? 0 : i + 1;
    }

private:
    // Only a reference: the request must outlive the dialog, which holds in Run because exec
    // blocks until the dialog closes.
    const FileDialogRequest& m_request;
    QStringList m_filters;
};

} // namespace

FileDialogResult QtFileDialogService::Run(const FileDialogRequest& request)
{
    // The program is ending: nobody is there to choose.
    if (QtMessageBox::Ending())
        return {};
    QStringList filters;
    for (const FileFilter& f : request.filters)
        filters << QtFilter(f);
    CImpExpFileDialog dialog(m_owner ? m_owner() : nullptr, request, filters);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The check asks before a file is replaced, once it knows the final name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // Index 2 selects filters[1]; an index out of range leaves the dialog's own choice.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.folder.empty())
        dialog.setDirectory(QString::fromStdString(request.folder));
    // A name with a star is a pattern, not a file to preselect.
    if (!request.fileName.empty() && request.fileName.find('*') == std::string::npos)
        dialog.selectFile(FromEngine(request.fileName));
    Trace(TraceArea::Core, "a file dialog is open");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {true, dialog.selectedFiles().front().toStdString(), dialog.FilterIndex()};
}

} // namespace platform
