/*
 * Creates the forms of the two UDS tabs through replaceable factories and reaches their optional
 * slots by name through Qt's meta-object system, so the form classes need not be known here. A
 * factory counts from the next create() on; forms already made stay as they are.
 */
#include "projectsettings/udstabs.h"

#include "objectdatabase.h"

#include <QMetaObject>
#include <QWidget>

namespace UdsTabs {

namespace {

// Function-local statics are built on first use, so setFactory() also works during the static
// initialisation of another file.
Factory& factoryOf(Tab tab)
{
    static Factory services;
    static Factory indication;
    return tab == Tab::Services ? services : indication;
}

// The signature must match the meta-object's normalized text exactly; otherwise the call is
// silently left out.
void call(QWidget* form, const char* signature, const std::function<void(QWidget*)>& invoke)
{
    if (form && form->metaObject()->indexOfMethod(signature) >= 0)
        invoke(form);
}

} // namespace

void setFactory(Tab tab, Factory factory)
{
    factoryOf(tab) = std::move(factory);
}

QWidget* create(Tab tab, QWidget* parent)
{
    const Factory& factory = factoryOf(tab);
    QWidget* form = factory ? factory(parent) : new QWidget(parent);
    form->setObjectName(tab == Tab::Services ? QStringLiteral("UDSServicesForm")
                                             : QStringLiteral("UDSIndicationForm"));
    return form;
}

void setDatabase(QWidget* form, ObjectDataBase* database)
{
    call(form, "setDatabase(ObjectDataBase*)", [database](QWidget* f) {
        QMetaObject::invokeMethod(f, "setDatabase", Qt::DirectConnection, Q_ARG(ObjectDataBase*, database));
    });
}

void setLine(QWidget* form, quint8 line)
{
    call(form, "setLine(quint8)",
         [line](QWidget* f) { QMetaObject::invokeMethod(f, "setLine", Qt::DirectConnection, Q_ARG(quint8, line)); });
}

void saveData(QWidget* form)
{
    // The direct connection runs the slot before this returns.
    call(form, "saveData()", [](QWidget* f) { QMetaObject::invokeMethod(f, "saveData", Qt::DirectConnection); });
}

} // namespace UdsTabs
