#pragma once

#include <QDialog>
#include <functional>

#include "partdata/FieldSetup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace varnook {

class Settings;

/// "Data Field Setup": the field set of a label. Field names by data field number, the 21 key
/// fields, a sample part list's lines beside them, named field sets kept in the settings, and
/// on OK the set written into the label.
class FieldSetupDialog : public QDialog {
    Q_OBJECT
public:
    /// programHome holds "CSVfield.SMP"; labelPath is the label's file (its folder starts the
    /// sample file dialog and the label import).
    FieldSetupDialog(LabelDocument& label, Settings& settings, const QString& programHome,
                     const QString& labelPath, QWidget* parent = nullptr);
    ~FieldSetupDialog() override;

    /// Whether OK changed the label.
    bool labelChanged() const { return labelChanged_; }
    /// The rows as the assignment grid shows them.
    const FieldRows& rows() const { return rows_; }
    int sampleLineNumber() const { return sampleNumber_; }

    /// Messages, questions and file choices; tests replace them.
    std::function<void(const QString& title, const QString& text)> showMessage;
    std::function<bool(const QString& title, const QString& text)> askQuestion;
    std::function<QString(const QString& folder)> chooseSampleFile;  ///< "" = Cancel
    std::function<QString()> chooseLabelFile;                        ///< "" = Cancel

    // The commands.
    void chooseFieldSet(const QString& name);
    void saveCurrentFieldSet();
    void deleteCurrentFieldSet();
    void loadSampleFile();
    void showSampleLine(int number);
    void importFromLabel();
    void addName();
    void newLine();
    void insertFieldName();
    void deleteFieldNames();
    void loadSampleFieldNames();
    void saveSampleFieldNames();

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    void showKeyFields();
    void rowEdited(int row, int column);
    void headerClicked(int section);
    QStringList listedSets() const;
    void rememberSetList();

    LabelDocument& label_;
    Settings& settings_;
    QString programHome_;
    QString labelPath_;
    QString dataType_;
    FieldRows rows_;
    std::vector<SampleField> sample_;
    int sampleNumber_ = 0;
    bool labelChanged_ = false;
    bool filling_ = false;
    bool nameEdited_ = false;  ///< the set name was typed since it was last kept

    QComboBox* fs_;
    QLabel* dtLab_;
    QLineEdit* smplCsv_;
    QListWidget* fldNames_;
    QTableWidget* fldAsgn_;
    QLabel* lineNumber_;
};

/// Opens the Data Field Setup window modally for a label; true when OK changed the label.
bool runFieldSetupDialog(LabelDocument& label, Settings& settings, const QString& programHome,
                         const QString& labelPath, QWidget* parent);

}  // namespace varnook
