#pragma once

#include <QDialog>
#include <array>

#include "labeldoc/BarcodeSpec.h"
#include "labeldoc/ObjectTools.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

namespace varnook {

/// "Barcode Specifications": what a barcode object carries (program name with machine field or
/// mirror side and exclusions, dimensions, variables, list or horizontal name, the CNC program
/// in 2D symbols and their limit), its linear symbology and caption. OK adds the barcode
/// objects, or changes the one object named in the session.
class BarcodeSpecDialog : public QDialog {
    Q_OBJECT
public:
    BarcodeSpecDialog(LabelDocument& label, BarcodeSession& session, int dataTypeCode,
                      const ToolbarStyle& style, QWidget* parent = nullptr);

    /// The choices as the controls show them.
    BarcodeChoice choice() const;
    /// Whether OK changed the label.
    bool labelChanged() const { return labelChanged_; }
    /// The objects OK added.
    const QStringList& addedObjects() const { return added_; }

    void accept() override;
    void reject() override;

private:
    void showChoice(const BarcodeChoice& choice);
    void refresh();

    LabelDocument& label_;
    BarcodeSession& session_;
    int dataTypeCode_;
    ToolbarStyle style_;
    QString objectToChange_;
    bool labelChanged_ = false;
    bool refreshing_ = false;
    QStringList added_;

    QRadioButton* linear_;
    QRadioButton* twoD_;
    QRadioButton* nameProg_;
    QRadioButton* nameList_;
    QRadioButton* nameHorz_;
    QCheckBox* itemFld_;
    QCheckBox* itemMF_;
    QCheckBox* itemExc_;
    QCheckBox* itemDim_;
    QCheckBox* itemVarA_;
    QCheckBox* itemVarE_;
    QCheckBox* itemNam_;
    QCheckBox* itemQuelvar_;
    QGroupBox* limitFrame_;
    QSpinBox* limit_;
    QGroupBox* symbologyFrame_;
    std::array<QRadioButton*, 11> symbologies_{};  ///< by option number - 1 (option 4 is none)
    int shownSymbology_ = 8;                       ///< the code the window opened with
    QCheckBox* txtCap_;
};

/// Opens the Barcode Specifications window modally; true when it added or changed barcode
/// objects. The session's object to change is forgotten afterwards.
bool runBarcodeSpecDialog(LabelDocument& label, BarcodeSession& session, int dataTypeCode,
                          const ToolbarStyle& style, QWidget* parent);

}  // namespace varnook
