#pragma once

namespace nbr {

// What a run without a window tells whoever started it (a cron job, a script) through its exit
// status.
enum class ExitStatus : int {
    // Everything asked for was read.
    allRead = 0,
    // Not there, or not readable with this account: no access (401, 403), not found (404), not
    // signed in, credentials refused or unreadable. Asking again will not help until someone acts.
    refused = 1,
    // A wrong option or value.
    usage = 2,
    // Google did not answer in time, asked to wait (429), failed (5xx) or could not be reached,
    // after the retries: asking again later may well work.
    transient = 3,
    // Some of it was read, some not: the output holds what was read and marks what is missing.
    partial = 4,
    // The output could not be written (a full disk, a closed standard output); nothing
    // half-written is left.
    unwritten = 5,
};

// Counts what a run read and what it could not, and says which exit status that makes.
class RunOutcome
{
public:
    void read() { ++m_read; }
    void failed(bool transient) { ++(transient ? m_transient : m_refused); }
    // Read, but not all of it (the past window of a comparison, say).
    void partlyRead(bool transient)
    {
        read();
        failed(transient);
    }
    void add(const RunOutcome &other)
    {
        m_read += other.m_read;
        m_refused += other.m_refused;
        m_transient += other.m_transient;
    }

    ExitStatus status() const
    {
        if (m_refused + m_transient == 0)
            return ExitStatus::allRead;
        if (m_read > 0)
            return ExitStatus::partial;
        // A refusal does not go away by waiting, whatever else happened.
        return m_refused > 0 ? ExitStatus::refused : ExitStatus::transient;
    }
    int exitCode() const { return int(status()); }

private:
    int m_read = 0;
    int m_refused = 0;
    int m_transient = 0;
};

} // namespace nbr
