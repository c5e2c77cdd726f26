/*
 * Builds a mask for an object with a single number in sub-index 0, with texts, range and size
 * taken from a Layout. loadData remembers both the stored value and what the spin box shows;
 * saveData compares against the shown one, so a stored value beyond the box's range survives until
 * the user changes the number.
 */
#include "masks/singlevaluemask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

SingleValueMask::SingleValueMask(const Layout& layout, QWidget* parent) : BaseObjectMask(parent), mLayout(layout)
{
    mObjectIndex = layout.index;
    QVBoxLayout* vertical = setUpForm(layout.width, layout.height);
    titleLabel = addTitle(vertical, tr(layout.title), layout.titlePointSize, layout.titleItalicUnderlined,
                          layout.titleItalicUnderlined, layout.titleName);

    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto* valueLabel = new QLabel(tr("Value:"), this);
    valueLabel->setObjectName(QLatin1String(layout.valueLabelName));
    spValue = named(new QSpinBox(this), "spValue");
    spValue->setRange(0, layout.maximum);
    spValue->setSingleStep(100);
    spValue->setSuffix(QString::fromUtf8(layout.suffix));
    valueLabel->setBuddy(spValue);
    row->addWidget(valueLabel);
    row->addWidget(spValue);
    vertical->addLayout(row);
    vertical->addSpacing(13);

    auto* descriptionLabel = new QLabel(tr("Description:"), this);
    descriptionLabel->setObjectName(QLatin1String(layout.descriptionLabelName));
    vertical->addWidget(descriptionLabel);
    textBrowser = named(new QTextBrowser(this), "textBrowser");
    textBrowser->setHtml(tr(layout.description));
    if (layout.justified) {
        // Must follow setHtml, which replaces the content. Merging sets the alignment and keeps
        // the other block formats.
        QTextCursor cursor(textBrowser->document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setAlignment(Qt::AlignJustify);
        cursor.mergeBlockFormat(format);
    }
    vertical->addWidget(textBrowser);
}

bool SingleValueMask::loadData()
{
    if (!mDatabase)
        return false;
    bool ok = false;
    const qint32 value = mDatabase->getSubIndexValue(mLine, mObjectIndex, 0).trimmed().toInt(&ok, 0);
    mKept = ok ? quint32(value) : 0;
    // A shift by 32 would be undefined, so full-width values skip the mask. With 16 bits, -1
    // becomes 65535.
    if (mLayout.bits < 32)
        mKept &= (quint32(1) << mLayout.bits) - 1;
    // Compared as unsigned, so a value above 0x7FFFFFFF is limited to the maximum rather than
    // turning negative.
    spValue->setValue(int(qMin(mKept, quint32(mLayout.maximum))));
    // With a maximum of 1000 and 5000 stored, this is 1000, and saving without an edit leaves 5000
    // in place.
    mShown = spValue->value();
    spValue->setToolTip(mKept > quint32(mLayout.maximum) ? tr("Stored value: %1").arg(mKept) : QString());
    return true;
}

bool SingleValueMask::saveData()
{
    if (!mDatabase)
        return false;
    const int value = spValue->value();
    if (value == mShown)
        return true;
    // If this fails, mShown keeps its old value and the next save tries again.
    if (!mDatabase->setSubIndexValue(mLine, mObjectIndex, 0, QStringLiteral("%1").arg(value)))
        return false;
    mKept = quint32(value);
    mShown = value;
    spValue->setToolTip(QString());
    return true;
}
