#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <atomic>
#include <functional>
#include <memory>

#include "base/Settings.h"
#include "base/UserMessage.h"
#include "partdata/ProgramListHost.h"
#include "partdata/ProgramScan.h"
#include "printing/PrintTarget.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace varnook {

class ProgramListModel;

/// "CNC Program Select": the programs of a CNC program folder, each given a type and a count;
/// Ok makes the part table's rows from them. Browse Data shows it for Orvalis and Marlovex labels.
class SelCncWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 8655;  ///< twips
    static constexpr int kHeight = 5490;

    explicit SelCncWindow(ProgramListHost& app, QWidget* parent = nullptr);
    ~SelCncWindow() override;

    /// Replaces the file dialog of Add Path: given the filter and the start folder, returns the
    /// chosen file, or nothing for Cancel.
    void setFileChooser(
        std::function<QString(const QString& filter, const QString& folder)> chooser);
    /// Replaces the questions (Print List's); returns true for Yes.
    void setQuestionHandler(std::function<bool(const QString& title, const QString& text)> handler);
    /// Replaces the message boxes.
    void setMessageHandler(std::function<void(const UserMessage&)> handler);
    /// Replaces the printer dialog of Print List: the printer (or PDF file), or nothing for Cancel.
    void setPrinterChooser(std::function<PrintTarget()> chooser);

    /// Activation: the mirror settings and the folder list from the settings file, the stored
    /// folder chosen and scanned. Runs each time the window is shown.
    void activate();
    /// ScanProgramFolder on a folder, off the UI thread; scanFinished() follows.
    void scanFolder(const QString& folder);
    bool scanning() const;
    const std::vector<ProgramRow>& programs() const;

    // Commands, also reached from the buttons.
    void addPath();
    void deletePath();
    void runCommand(ProgramCommand command);
    void selectAllNorm();
    void chooseCount(int n);
    void clearTypes();
    void clearCounts();
    void printList();
    void ok();
    void cancel();

signals:
    void scanFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void folderChosen(int index);
    void showMirrorPair();
    void storeMirrorText();
    std::vector<int> selectedRows() const;
    void setBusy(bool busy);
    void fitColumns();
    void showMessage(const UserMessage& message);

    ProgramListHost& app_;
    CncFolderSettings mirror_;  ///< the trigger choice and texts being edited
    bool activating_ = false;
    std::function<QString(const QString&, const QString&)> fileChooser_;
    std::function<bool(const QString&, const QString&)> questionHandler_;
    std::function<void(const UserMessage&)> messageHandler_;
    std::function<PrintTarget()> printerChooser_;

    ProgramListModel* model_;
    QTableView* prgList_;
    QComboBox* cncPath_;
    QPushButton* addPathButton_;
    QPushButton* deletePathButton_;
    QGroupBox* selFrame_;
    QComboBox* countBox_;
    QRadioButton* mirName_;
    QRadioButton* mirCmt_;
    QLineEdit* mirChar_;
    QLineEdit* mirStdChar_;
    QPushButton* prntLst_;
    QPushButton* okButton_;
    QLabel* scanNote_;

    QFutureWatcher<ProgramScanResult>* watcher_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelScan_;
    QString scanningFolder_;
};

}  // namespace varnook
