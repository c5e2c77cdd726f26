#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class ObjectDataBase;
class QWidget;

// A template project beside the program, opened on a working copy of its
// own for one save of a service mask: what the mask changes in it never
// reaches the file. The templates hold their objects on line 0.
class ServiceTemplate
{
public:
    ServiceTemplate();
    ~ServiceTemplate();

    // "<folder>/objects.data": the communication objects.
    static QString servicesPath();
    // "<folder>/mt.data": the new-project template.
    static QString newProjectPath();
    // The folder of the templates: "data" beside the program unless set
    // (an empty text sets it back).
    static QString folder();
    static void setFolder(const QString& folder);

    // False, after a warning to the user that names the file, when the
    // template is missing or does not open.
    bool open(const QString& path, QWidget* messageParent);
    ObjectDataBase* database() const { return mDatabase.get(); }

    // Template object `from` with its sub-objects onto object `to` of the
    // target line, replacing what the line had there.
    bool copyTo(ObjectDataBase* target, quint8 line, quint16 from, quint16 to) const;

private:
    std::unique_ptr<ObjectDataBase> mDatabase;
};
