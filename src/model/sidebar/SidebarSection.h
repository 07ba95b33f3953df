#pragma once

#include "values/ReadBilling.h"
#include "values/Resource.h"

#include <QList>
#include <QString>

#include <optional>

namespace nbr {

// What the sidebar shows of one project at one moment: the header's marks, the notes under it and
// the project's resources grouped by kind. A plain value; the resource list is shared with the
// projects' model, so comparing an unchanged section costs next to nothing.
struct SidebarSection {
    enum class NoteKind { billing, error, empty }; // in the order they are listed

    struct Note {
        NoteKind kind;
        QString text;
        int maxLines;
        friend bool operator==(const Note &, const Note &) = default;
    };

    struct Group {
        ResourceKind kind;
        QList<Resource> resources; // discovery order
    };

    QString projectID;
    bool demo = false;
    bool discovering = false;
    // Reads go to the app's own project: Google refused to bill this one less than a day ago.
    bool fallenBack = false;
    ReadBilling billing = ReadBilling::automatic;
    // The last discovery's failure.
    std::optional<QString> error;
    QList<Resource> resources;

    friend bool operator==(const SidebarSection &, const SidebarSection &) = default;

    // Billing, then the error or, when discovery is over and found nothing, the empty note.
    QList<Note> notes() const;
    // One group per kind that has resources, in the kinds' order.
    QList<Group> groups() const;

    static const QString billingNote;
    static const QString billingTooltip;
    static const QString emptyNote;
};

} // namespace nbr
