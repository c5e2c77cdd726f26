/*
 * Gives the object editors their common form parts, their overwrite question and their number
 * handling. Stored values are texts, so they are parsed before they are compared, and the write
 * helpers touch the database only where the number differs. The helpers that write work on mLine
 * and mObjectIndex, which must be set before.
 */
#include "masks/baseobjectmask.h"

#include "guihelper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

BaseObjectMask::BaseObjectMask(QWidget* parent) : BaseTreeForm(parent)
{
    mLine = 240;
    mExpertFlag = false;
}

QVBoxLayout* BaseObjectMask::setUpForm(int width, int height)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(width, height);
    return named(new QVBoxLayout(this), "verticalLayout");
}

QLabel* BaseObjectMask::addTitle(QVBoxLayout* layout, const QString& text, int pointSize, bool italic, bool underline,
                                 const char* name)
{
    auto* title = named(new QLabel(text, this), name);
    QFont font = title->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    font.setItalic(italic);
    font.setUnderline(underline);
    title->setFont(font);
    layout->addWidget(title);
    return title;
}

bool BaseObjectMask::setIndex(quint16 index)
{
    mObjectIndex = index;
    return true;
}

void BaseObjectMask::setExpertFlag(bool flag)
{
    BaseTreeForm::setExpertFlag(flag);
}

bool BaseObjectMask::confirmOverwrite(quint8 line, quint16 index)
{
    // Without a database there is nothing to overwrite, so the answer is true; callers that go on
    // to write check mDatabase themselves.
    if (!mDatabase || !mDatabase->existsIndex(line, index))
        return true;
    const int answer = GuiHelper::showMessageBox(
        this, QCoreApplication::applicationName(),
        tr("The existing index 0x%1 must be overwritten. Proceed?").arg(index, 4, 16, QLatin1Char('0')), QString(),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning);
    return answer != QMessageBox::Cancel;
}

void BaseObjectMask::warn(const QString& text)
{
    GuiHelper::showMessageBox(this, QCoreApplication::applicationName(), text, QString(), QMessageBox::Ok,
                              QMessageBox::Warning);
}

bool BaseObjectMask::selectComboItemByValue(QComboBox* combo, int value, int* row)
{
    if (!combo)
        return false;
    int at = 0;
    for (; at < combo->count(); ++at) {
        // An entry without user data reads as 0, so a search for 0 can stop at it.
        if (combo->itemData(at).toInt() == value)
            break;
    }
    // Set before the check below, so the caller gets the entry count even when the result is
    // false.
    if (row)
        *row = at;
    if (at == combo->count())
        return false;
    combo->setCurrentIndex(at);
    return true;
}

quint32 BaseObjectMask::parseNumber(const QString& text)
{
    bool ok = false;
    // Base 0 picks the base from the prefix: "0x1F" gives 31, "010" gives 8. A value above 32 bits
    // fails to parse and gives 0; parseNumber64 takes those.
    const quint32 value = text.trimmed().toUInt(&ok, 0);
    return ok ? value : 0;
}

quint64 BaseObjectMask::parseNumber64(const QString& text)
{
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok, 0);
    return ok ? value : 0;
}

QString BaseObjectMask::hexText(quint64 value, int digits)
{
    // digits is a minimum: 0x80 with 4 digits gives "0x0080", while a longer value keeps all its
    // digits.
    return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0'));
}

// Compares numbers, not spelling: a stored "0x10" stays as it is when 16 is to be written as "16",
// and the result is still true.
bool BaseObjectMask::writeNumber(quint8 sub, quint64 value, const QString& text)
{
    if (!mDatabase)
        return false;
    // Read as the masks read it: a text that is no number (none at all
    // included) shows as 0 and stays when 0 is written back.
    if (parseNumber64(mDatabase->getSubIndexValue(mLine, mObjectIndex, sub)) == value)
        return true;
    return mDatabase->setSubIndexValue(mLine, mObjectIndex, sub, text);
}

void BaseObjectMask::deleteSubIndicesAbove(quint8 highest)
{
    // With 255 nothing can lie above, and highest + 1 would wrap to 0 in a quint8 and select every
    // sub-index.
    if (!mDatabase || highest == 255)
        return;
    const QList<quint8> subs = mDatabase->getSubIndices(mLine, mObjectIndex, quint8(highest + 1));
    for (quint8 sub : subs)
        mDatabase->deleteSubIndex(mLine, mObjectIndex, sub, false);
}

void BaseObjectMask::writeEntryCount(int count)
{
    // Sub-indices end at 255, so a count of 300 becomes 255 and a negative one 0.
    const int kept = qBound(0, count, 255);
    writeNumber(0, quint64(kept), QString::number(kept));
    deleteSubIndicesAbove(quint8(kept));
}
