#pragma once

#include <QWidget>

class QLabel;
class QSpinBox;
class QToolButton;

namespace varnook {

class LabelView;

/// The row of the part list a label window shows: first, previous, the row number, next, last,
/// and "Sample" for the field names. Shown only while the view has a part list.
class RecordSelector : public QWidget {
    Q_OBJECT
public:
    explicit RecordSelector(LabelView& view, QWidget* parent = nullptr);

    /// Brings the buttons in line with the view's rows and the row shown.
    void refreshState();

private:
    void showRow(int row);

    LabelView& view_;
    QToolButton* first_;
    QToolButton* previous_;
    QSpinBox* number_;
    QLabel* count_;
    QToolButton* next_;
    QToolButton* last_;
    QToolButton* sample_;
    int lastRow_ = 0;  ///< the row Sample goes back to
};

}  // namespace varnook
