/*
 * Lets the user search one CAN line's texts and replace the matches, with a preview before
 * anything is written. Preview and Replace both go through executeSearch, which checks the form,
 * hands options and ranges to a TextReplacer, collects the texts, matches them in matchAside and
 * finishes the report; Replace then also applies it. While matchAside runs, mStop points to its
 * stop flag, which Stop and reject raise; at other times it is null. The owner calls setDatabase
 * first and setCurrentLine after it, since the list of lines is read from the database.
 */
#include "tools/searchreplacedialog.h"

#include "framework/linetypeinfo.h"
#include "objectdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The switch has no default, so a compiler can warn when LineType gains a value that is not named
// here. None and values outside the enumeration end as "unknown".
QString searchReplaceTypeName(LineType type)
{
    switch (type) {
    case LineType::CANopen:
        return QStringLiteral("CANopen");
    case LineType::J1939:
        return QStringLiteral("J1939");
    case LineType::RawCan:
        return QStringLiteral("RAW CAN");
    case LineType::CANopenJ1939:
        return QStringLiteral("CANopen + J1939");
    case LineType::CANopenRawCan:
        return QStringLiteral("CANopen + RAW CAN");
    case LineType::J1939RawCan:
        return QStringLiteral("J1939 + RAW CAN");
    case LineType::None:
        break;
    }
    return QStringLiteral("unknown");
}

}  // namespace

// buildForm comes first because the connections need the widgets it creates.
SearchReplaceDialog::SearchReplaceDialog(QWidget* parent) : QDialog(parent)
{
    buildForm();
    setWindowTitle(tr("Search and Replace"));
    resize(640, 560);

    connect(btnPreview, &QPushButton::clicked, this, &SearchReplaceDialog::on_btnPreview_clicked);
    connect(btnReplace, &QPushButton::clicked, this, &SearchReplaceDialog::on_btnReplace_clicked);
    // Raises the flag and returns at once; matchAside, whose event loop delivered the click, does
    // the rest. Outside a search mStop is null.
    connect(btnStop, &QPushButton::clicked, this, [this] {
        if (mStop)
            mStop->store(true);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbLine, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SearchReplaceDialog::on_cbLine_currentIndexChanged);
    // Whatever changes the outcome of a search withdraws the Replace button, the replacement text
    // included, so a preview cannot be applied with other inputs.
    for (QLineEdit* edit : {leSearch, leReplace, leIndexFrom, leIndexTo, lePgnFrom, lePgnTo, leCanIdFrom, leCanIdTo})
        connect(edit, &QLineEdit::textChanged, this, &SearchReplaceDialog::invalidatePreview);
    for (QCheckBox* box : {chkNames, chkDescriptions, chkMatchCase, chkWholeWords, chkRegex})
        connect(box, &QCheckBox::toggled, this, &SearchReplaceDialog::invalidatePreview);
    // A regular expression says itself where words end.
    connect(chkRegex, &QCheckBox::toggled, chkWholeWords, &QWidget::setDisabled);
}

void SearchReplaceDialog::buildForm()
{
    // Returns the widget with its own type, so that creating, naming and assigning it to a typed
    // member fit in one expression.
    const auto named = [this](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto* layout = new QVBoxLayout(this);

    auto* fields = new QFormLayout;
    cbLine = named(new QComboBox(this), "cbLine");
    leSearch = named(new QLineEdit(this), "leSearch");
    leReplace = named(new QLineEdit(this), "leReplace");
    fields->addRow(tr("CAN line:"), cbLine);
    fields->addRow(tr("Search for:"), leSearch);
    fields->addRow(tr("Replace with:"), leReplace);
    layout->addLayout(fields);

    auto* searchIn = new QGroupBox(tr("Search in"), this);
    auto* searchInLayout = new QHBoxLayout(searchIn);
    chkNames = named(new QCheckBox(tr("Names"), searchIn), "chkNames");
    chkDescriptions = named(new QCheckBox(tr("Descriptions"), searchIn), "chkDescriptions");
    chkNames->setChecked(true);
    chkDescriptions->setChecked(true);
    searchInLayout->addWidget(chkNames);
    searchInLayout->addWidget(chkDescriptions);
    searchInLayout->addStretch();
    layout->addWidget(searchIn);

    auto* options = new QGroupBox(tr("Options"), this);
    auto* optionsLayout = new QHBoxLayout(options);
    chkMatchCase = named(new QCheckBox(tr("Match case"), options), "chkMatchCase");
    chkWholeWords = named(new QCheckBox(tr("Whole words only"), options), "chkWholeWords");
    chkRegex = named(new QCheckBox(tr("Regular expression"), options), "chkRegex");
    for (QCheckBox* box : {chkMatchCase, chkWholeWords, chkRegex})
        optionsLayout->addWidget(box);
    optionsLayout->addStretch();
    layout->addWidget(options);

    auto* ranges = new QGroupBox(tr("Range (optional, empty = all)"), this);
    auto* grid = new QGridLayout(ranges);
    // The fields come as references to the member pointers, which are filled here. The returned
    // widgets, label included, let on_cbLine_currentIndexChanged switch the row as a whole. The
    // hints are placeholder text only: a field left empty hands an empty string to the search, not
    // the hint.
    const auto rangeRow = [&](int row, const QString& caption, QLineEdit*& from, const char* fromName,
                              QLineEdit*& to, const char* toName, const char* fromHint, const char* toHint) {
        auto* label = new QLabel(caption, ranges);
        from = named(new QLineEdit(ranges), fromName);
        to = named(new QLineEdit(ranges), toName);
        from->setPlaceholderText(QLatin1String(fromHint));
        to->setPlaceholderText(QLatin1String(toHint));
        label->setBuddy(from);
        grid->addWidget(label, row, 0);
        grid->addWidget(from, row, 1);
        grid->addWidget(to, row, 2);
        return QList<QWidget*>{label, from, to};
    };
    mIndexRow = rangeRow(0, tr("Object index from/to:"), leIndexFrom, "leIndexFrom", leIndexTo, "leIndexTo",
                         "0x1000", "0x9FFF");
    mPgnRow = rangeRow(1, tr("PGN from/to:"), lePgnFrom, "lePgnFrom", lePgnTo, "lePgnTo", "0xF000", "0xFFFF");
    mCanIdRow = rangeRow(2, tr("CAN-ID from/to:"), leCanIdFrom, "leCanIdFrom", leCanIdTo, "leCanIdTo", "0x100",
                         "0x7FF");
    layout->addWidget(ranges);

    txtOutput = named(new QPlainTextEdit(this), "txtOutput");
    txtOutput->setReadOnly(true);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(txtOutput, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPreview = named(new QPushButton(tr("Preview"), this), "btnPreview");
    btnReplace = named(new QPushButton(tr("Replace"), this), "btnReplace");
    btnStop = named(new QPushButton(tr("Stop"), this), "btnStop");
    btnClose = named(new QPushButton(tr("Close"), this), "btnClose");
    btnReplace->setEnabled(false);
    btnStop->setEnabled(false);
    // Enter in an input field thus starts a preview, not a replacement.
    btnPreview->setDefault(true);
    for (QPushButton* button : {btnPreview, btnReplace, btnStop, btnClose})
        buttons->addWidget(button);
    layout->addLayout(buttons);
}

// Does not fill the line list; setCurrentLine must follow.
bool SearchReplaceDialog::setDatabase(ObjectDataBase* database)
{
    mDatabase = database;
    return database != nullptr;
}

// Rebuilds the list, so it can be called again after the project's lines change. A line that is
// not listed leaves the first entry selected. Without a database the list stays as it was.
void SearchReplaceDialog::setCurrentLine(quint8 line)
{
    if (!mDatabase)
        return;
    cbLine->clear();
    for (const quint8 node : mDatabase->getNodes()) {
        if (node >= LineTypeInfo::kFirstReservedLine)
            continue;
        // The node number travels as item data because positions differ from it: with nodes 0, 2
        // and 5, node 5 sits at position 2. It is stored as int, the type findData looks for
        // below.
        cbLine->addItem(tr("Line %1 - %2").arg(node).arg(searchReplaceTypeName(mDatabase->getLineType(node))),
                        int(node));
    }
    const int entry = cbLine->findData(int(line));
    if (entry >= 0)
        cbLine->setCurrentIndex(entry);
    // Called directly because the signal stays silent when the index does not change, for instance
    // when an empty list stays empty.
    on_cbLine_currentIndexChanged(cbLine->currentIndex());
}

// Asks the database each time instead of remembering the type, so a type changed since the list
// was filled is seen here, though the entry's caption is not updated.
LineType SearchReplaceDialog::selectedLineType() const
{
    if (!mDatabase || cbLine->currentIndex() < 0)
        return LineType::None;
    return mDatabase->getLineType(quint8(cbLine->currentData().toUInt()));
}

// Greys out the range rows that the line's type has no use for. Their texts are kept, and
// executeSearch passes them on regardless of the row's state.
void SearchReplaceDialog::on_cbLine_currentIndexChanged(int)
{
    if (mDatabase) {
        const LineType type = selectedLineType();
        for (QWidget* widget : qAsConst(mIndexRow))
            widget->setEnabled(TextReplacer::searchesObjects(type));
        for (QWidget* widget : qAsConst(mPgnRow))
            widget->setEnabled(TextReplacer::searchesPgns(type));
        for (QWidget* widget : qAsConst(mCanIdRow))
            widget->setEnabled(TextReplacer::searchesCanIds(type));
    }
    invalidatePreview();
}

void SearchReplaceDialog::invalidatePreview()
{
    btnReplace->setEnabled(false);
}

void SearchReplaceDialog::on_btnPreview_clicked()
{
    executeSearch(false);
}

void SearchReplaceDialog::on_btnReplace_clicked()
{
    executeSearch(true);
}

// Replace repeats the whole search instead of reusing the preview's result, so it works on the
// texts the database holds now. Every return before the call of apply leaves the database
// untouched.
void SearchReplaceDialog::executeSearch(bool apply)
{
    txtOutput->clear();
    if (!mDatabase)
        return;
    if (leSearch->text().isEmpty()) {
        txtOutput->setPlainText(tr("Nothing to search for - search text is empty."));
        return;
    }
    if (!chkNames->isChecked() && !chkDescriptions->isChecked()) {
        txtOutput->setPlainText(tr("Neither names nor descriptions are selected."));
        return;
    }
    TextReplacer replacer;
    TextReplacer::Options options;
    options.search = leSearch->text();
    options.replacement = leReplace->text();
    options.names = chkNames->isChecked();
    options.descriptions = chkDescriptions->isChecked();
    options.matchCase = chkMatchCase->isChecked();
    options.regularExpression = chkRegex->isChecked();
    // With a regular expression the whole-words box is disabled but may still be ticked, so its
    // state must be masked here.
    options.wholeWords = chkWholeWords->isChecked() && !options.regularExpression;
    if (!replacer.setOptions(options)) {
        txtOutput->setPlainText(tr("Invalid regular expression: %1").arg(replacer.errorString()));
        return;
    }
    if (cbLine->currentIndex() < 0)
        return;
    const quint8 line = quint8(cbLine->currentData().toUInt());
    const TextReplacer::RangeTexts ranges{leIndexFrom->text(), leIndexTo->text(), lePgnFrom->text(),
                                          lePgnTo->text(),     leCanIdFrom->text(), leCanIdTo->text()};
    // collect and finish run on this thread; only the matching between them is moved to the
    // worker.
    replacer.collect(mDatabase, line, selectedLineType(), ranges);
    if (!matchAside(replacer)) {
        txtOutput->setPlainText(tr("Search stopped - nothing has been changed."));
        // Needed after a stopped Replace: matchAside has just enabled the button again, as it was
        // enabled when the search began.
        btnReplace->setEnabled(false);
        return;
    }
    replacer.finish();
    QStringList output = replacer.output();
    // After a range error the output holds just the replacer's own lines: no count is added, and
    // nothing is applied.
    if (!replacer.hasRangeError()) {
        output << QString();
        if (!apply) {
            output << tr("%1 match(es) found - preview only, nothing has been changed.").arg(replacer.changedFields());
            btnReplace->setEnabled(true);
        } else {
            output << (replacer.apply(mDatabase, line)
                           ? tr("%1 item(s) changed.").arg(replacer.changedFields())
                           : tr("The replacement failed: nothing has been changed."));
            // The finished run used up the preview; another replacement needs a new one.
            btnReplace->setEnabled(false);
        }
    }
    txtOutput->setPlainText(output.join(QLatin1Char('\n')));
}

// The worker uses stop, completed and the replacer by reference, so this method must not return
// before the thread has ended.
bool SearchReplaceDialog::matchAside(TextReplacer& replacer)
{
    std::atomic_bool stop{false};
    mStop = &stop;
    // The inputs stay as the search took them, so that Replace follows a
    // preview of exactly what the form shows.
    QList<QWidget*> inputs;
    // Records only inputs that are enabled now, because all recorded ones are enabled again at the
    // end. A PGN field greyed out for the line's type is not recorded and so stays grey.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget != btnStop && widget != btnClose && widget != txtOutput && widget->isEnabled()
            && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QCheckBox*>(widget)
                || qobject_cast<QComboBox*>(widget) || qobject_cast<QPushButton*>(widget))) {
            inputs.append(widget);
            widget->setEnabled(false);
        }
    }
    btnStop->setEnabled(true);
    txtOutput->setPlainText(tr("Searching..."));

    QEventLoop loop;
    bool completed = false;
    QThread* worker = QThread::create([&replacer, &stop, &completed] { completed = replacer.match(&stop); });
    // The signal comes from the worker thread and is queued to this one. Even if the worker ends
    // before exec starts, quit is therefore handled inside the loop and not lost.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::AllEvents);
    // The loop also ends when the program quits: the search is given up.
    if (!worker->isFinished())
        stop.store(true);
    // Deleting a running QThread is fatal, and finished is emitted shortly before the thread has
    // really ended. The wait also makes completed safe to read here.
    worker->wait();
    delete worker;

    btnStop->setEnabled(false);
    for (QWidget* input : qAsConst(inputs))
        input->setEnabled(true);
    // The flag is a local variable; a pointer left behind would dangle in reject and the Stop
    // button.
    mStop = nullptr;
    return completed;
}

// Closing during a search hides the dialog at once, while matchAside still waits for the worker
// and then reports the search as stopped.
void SearchReplaceDialog::reject()
{
    if (mStop)
        mStop->store(true);
    QDialog::reject();
}
