#pragma once
// The monitor list (the tree of monitored parameters on the main window),
// held as data; the window shows it.
#include <QString>
#include <QVector>
#include <functional>
#include <utility>

struct MonitorEntry {
    QString key;
    QString text;
};

class MonitorList {
public:
    const QVector<MonitorEntry>& nodes() const { return nodes_; }
    int count() const { return static_cast<int>(nodes_.size()); }
    void add(const MonitorEntry& e)
    {
        nodes_.push_back(e);
        notify();
    }
    // Replaces every node at once: one change.
    void assign(QVector<MonitorEntry> nodes)
    {
        nodes_ = std::move(nodes);
        notify();
    }
    void clear()
    {
        nodes_.clear();
        notify();
    }
    bool containsKey(const QString& key) const
    {
        for (const auto& n : nodes_)
            if (n.key == key)
                return true;
        return false;
    }
    // Replaces the node at 0-based index i.
    void set(int i, const MonitorEntry& e)
    {
        nodes_[i] = e;
        notify();
    }
    void removeAt(int i)
    {
        nodes_.removeAt(i);
        notify();
    }
    // Called after every change (the window refreshes its tree).
    std::function<void()> changed;

private:
    void notify()
    {
        if (changed)
            changed();
    }
    QVector<MonitorEntry> nodes_;
};
