#pragma once

#include <QtGlobal>

#include <functional>

class ObjectDataBase;
class QWidget;

// The forms on the UDS tab of the Common Settings page come from the UDS
// feature: it sets a factory per tab. Without one the tab holds an empty
// page of the same object name. The page calls these slots of a form when
// the form has them (Q_INVOKABLE or slots): setDatabase(ObjectDataBase*),
// setLine(quint8) and saveData().
namespace UdsTabs {

enum class Tab { Services, StaticIndication };

using Factory = std::function<QWidget*(QWidget* parent)>;

// An empty factory restores the empty page.
void setFactory(Tab tab, Factory factory);
// The form of a tab with its object name ("UDSServicesForm",
// "UDSIndicationForm").
QWidget* create(Tab tab, QWidget* parent);

// Calls the slot when the form has it.
void setDatabase(QWidget* form, ObjectDataBase* database);
void setLine(QWidget* form, quint8 line);
void saveData(QWidget* form);

} // namespace UdsTabs
