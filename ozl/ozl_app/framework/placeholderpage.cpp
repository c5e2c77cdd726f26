/*
 * Shows one centred, wrapped text naming the page, remembers the line it is given and leaves data
 * changes, saving and expert mode without effect.
 */
#include "framework/placeholderpage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : BaseMainForm(parent)
{
    setObjectName(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("The page \"%1\" is not part of this build yet.").arg(title), this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
}

std::function<QWidget*(QWidget* window)> PlaceholderPage::factory(const char* title)
{
    // The lambda keeps the pointer, not the text, so `title` has to outlive the factory, as a
    // string literal does.
    return [title](QWidget* window) -> QWidget* { return new PlaceholderPage(QLatin1String(title), window); };
}

void PlaceholderPage::lineHandle(quint8 currentLine)
{
    mLine = currentLine;
}

void PlaceholderPage::updateData(ObjectDataBase::ChangeSet) {}

void PlaceholderPage::saveData() {}

void PlaceholderPage::handleExpertMode(bool) {}
