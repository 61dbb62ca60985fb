/*
 * Lets the user pick which part list row a label view shows, or the field names instead of a row.
 * Each control calls showRow, which passes the view a row counted from 0, or -1 for Sample, and
 * refreshState then sets the controls from what the view reports. The view owns the current row;
 * only the row to return to from Sample is kept here. The view's recordChanged signal runs
 * refreshState too, so a row changed elsewhere also reaches the controls.
 */
#include "labeldoc/ui/RecordSelector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "ui/LabelView.h"

namespace varnook {

RecordSelector::RecordSelector(LabelView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("RecordSelector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    const auto button = [this, row](const char* name, QStyle::StandardPixmap icon,
                                    const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    row->addWidget(new QLabel(QStringLiteral("Row"), this));
    first_ = button("RecordFirst", QStyle::SP_MediaSkipBackward,
                    QStringLiteral("First row of the part list"));
    previous_ =
        button("RecordPrevious", QStyle::SP_MediaSeekBackward, QStringLiteral("Previous row"));
    number_ = new QSpinBox(this);
    number_->setObjectName(QStringLiteral("RecordNumber"));
    number_->setToolTip(QStringLiteral("The row of the part list the label shows"));
    // The value counts only once typing is finished, so entering 12 does not show row 1 on the
    // way.
    number_->setKeyboardTracking(false);
    row->addWidget(number_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("RecordCount"));
    row->addWidget(count_);
    next_ = button("RecordNext", QStyle::SP_MediaSeekForward, QStringLiteral("Next row"));
    last_ = button("RecordLast", QStyle::SP_MediaSkipForward,
                   QStringLiteral("Last row of the part list"));
    sample_ = new QToolButton(this);
    sample_->setObjectName(QStringLiteral("RecordSample"));
    sample_->setText(QStringLiteral("Sample"));
    sample_->setCheckable(true);
    sample_->setToolTip(QStringLiteral("Show the field names instead of a row's values"));
    row->addSpacing(6);
    row->addWidget(sample_);
    row->addStretch();

    connect(first_, &QToolButton::clicked, this, [this] { showRow(0); });
    connect(previous_, &QToolButton::clicked, this,
            [this] { showRow(std::max(0, view_.recordRow() - 1)); });
    // At the last of 5 rows this is min(4, 5) = 4, so the step never leaves the list.
    connect(next_, &QToolButton::clicked, this,
            [this] { showRow(std::min(view_.recordCount() - 1, view_.recordRow() + 1)); });
    connect(last_, &QToolButton::clicked, this, [this] { showRow(view_.recordCount() - 1); });
    // The box counts from 1 and the view from 0: 3 in the box shows row 2.
    connect(number_, &QSpinBox::valueChanged, this, [this](int n) { showRow(n - 1); });
    connect(sample_, &QToolButton::toggled, this, [this](bool on) { showRow(on ? -1 : lastRow_); });
    connect(&view_, &LabelView::recordChanged, this, &RecordSelector::refreshState);
    refreshState();
}

void RecordSelector::showRow(int row) {
    // The -1 of Sample is not remembered, or there would be no row to go back to.
    if (row >= 0) lastRow_ = row;
    view_.setRecordRow(row);
    refreshState();
}

void RecordSelector::refreshState() {
    const int rows = view_.recordCount();
    setVisible(rows > 0);
    const int row = view_.recordRow();
    if (row >= 0) lastRow_ = row;
    // A new list may be shorter: a remembered row 9 becomes 3 when there are 4 rows, and 0 when
    // there are none.
    lastRow_ = std::clamp(lastRow_, 0, std::max(0, rows - 1));
    const bool sample = row < 0;
    {
        // Setting the range, value or check mark would otherwise emit signals that call showRow
        // and change the view again.
        const QSignalBlocker blockNumber(number_);
        const QSignalBlocker blockSample(sample_);
        number_->setRange(rows > 0 ? 1 : 0, std::max(rows, 0));
        number_->setValue(lastRow_ + 1);
        sample_->setChecked(sample);
    }
    count_->setText(QStringLiteral("of %1").arg(rows));
    number_->setEnabled(!sample);
    // In Sample, First and Last stay usable as ways back to a row, while Previous and Next have no
    // row to step from.
    first_->setEnabled(sample || row > 0);
    previous_->setEnabled(!sample && row > 0);
    next_->setEnabled(!sample && row < rows - 1);
    last_->setEnabled(sample || row < rows - 1);
}

}  // namespace varnook
