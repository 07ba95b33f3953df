#pragma once

#include "overview/HealthSummary.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

namespace nbr {

class ServiceHealthModel;

// The overview's service-health lines: one per project shown (one project, or every project of
// the workspace in its order) whose health has been read and has something to say, with how many
// objectives burn their budget fast and which checks fail from where. A line stands for the
// project's "<project>/health" page, which selecting it opens.
//
// It only observes what the ServiceHealthModel read on its own schedule, so the overview adds no
// request. Lines come, go and change in place as projects are read, so a view keeps its selection.
class OverviewHealthTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, ObjectivesColumn, ChecksColumn };
    static constexpr int columns = 3;

    // How a cell's words are meant: as they stand, something wrong (beside its mark), a quiet note
    // (nothing set up, or Google's refusal), or why the part could not be read.
    enum class Tone { plain, attention, quiet, error };

    enum Role {
        ProjectIDRole = Qt::UserRole + 1,
        // The selection text of the project's service-health page.
        SelectionRole,
        // The objectives' and the checks' cells: HealthSummary::Mark as int.
        MarkRole,
        // Every cell: Tone as int.
        ToneRole,
    };

    explicit OverviewHealthTable(const ServiceHealthModel *health, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The project shown; none: every project, each line naming its project.
    void setProject(std::optional<QString> project);
    const std::optional<QString> &project() const { return m_project; }
    // The sidebar's filter text: the lines show while "Service health" matches it, as the
    // sidebar's own entries do. Whether that changed what filters.
    bool setText(const QString &text);

    const QString &projectAt(int row) const { return m_rows[std::size_t(row)].project; }
    const HealthSummary &summaryAt(int row) const { return m_rows[std::size_t(row)].summary; }
    // The line of a project, or -1.
    int rowOf(const QString &project) const;
    // Whether each project shown has been read once (always, before the health is read at all):
    // until then a line may still come.
    bool isSettled() const;

Q_SIGNALS:
    // The lines, or whether they are settled, may have changed.
    void changed();

private:
    struct Line {
        QString project;
        HealthSummary summary;
    };

    void projectChanged(const QString &project);
    QStringList projectsShown() const;
    // Brings the lines to what the summaries say: removes, reorders, updates and inserts.
    void sync();
    QVariant cell(const Line &line, int column, int role) const;

    QPointer<const ServiceHealthModel> m_health;
    QHash<QString, HealthSummary> m_summaries;
    std::vector<Line> m_rows;
    std::optional<QString> m_project;
    QString m_text;
};

} // namespace nbr
