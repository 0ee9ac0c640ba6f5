/*
 * Turns the floor lines that the parts register into a drawing order for the level. Rebuild clears
 * the last build, has each item register its parts, then BuildOrder sorts the lines. SortLines
 * first puts each touched column in row order, which NearestAt and GetCell rely on, then places
 * each line after the first line of the row just above it in every column. Parts come out line by
 * line, each followed depth-first by its registered children, with over-parts and orphaned
 * children last. In developer mode the faults found on the way are logged and the boss's depth
 * probes are gathered for DrawDebugLines.
 */
#include "game/sim/TCZOrderSolver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <queue>

#include "engine/core/Log.h"
#include "engine/core/TCDebugSettings.h"
#include "framework/app/NubraAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/StringUtils.h"
#include "game/sim/TCItem.h"
#include "game/sim/TCItemList.h"

namespace {

// Names a part as "object:part" in the log lines and the dump.
std::string PartPath(const TCItemPart& part) { return part.GetOwner().GetName() + ":" + part.GetName(); }

// Column step between the probes that ProbeBoss keeps.
constexpr int kProbeSpacing = 6;

// The part that places a chain of depth parents on its object: the first without a parent there.
const TCItemPart& PrimaryPart(const TCItemPart& part)
{
    const TCItemPart* primary = &part;
    // The walk is bounded by the owner's part count, so a loop of depth parents ends instead of
    // spinning.
    for (size_t steps = 0; steps < part.GetOwner().GetParts().size(); ++steps) {
        const TCItemPart* parent = primary->GetOwner().FindPart(primary->GetZParentName());
        // A missing parent, or a part naming itself, ends the chain at the current part.
        if (!parent || parent == primary)
            break;
        primary = parent;
    }
    return *primary;
}

} // namespace

TCZOrderSolver::TCZOrderSolver(TCItemList& items) : items_(items), columns_(kWidth) {}

void TCZOrderSolver::Clear()
{
    // Only the columns written since the last clear are emptied; the kWidth column vectors
    // themselves stay.
    for (int x : touched_)
        columns_[size_t(x)].clear();
    touched_.clear();
    lines_.clear();
    children_.clear();
    over_.clear();
    parts_.clear();
    order_.clear();
    faults_.clear();
    isolated_.clear();
    brokenRoots_.clear();
    rootMissing_ = false;
    probes_.clear();
}

void TCZOrderSolver::Rebuild()
{
    Clear();
    for (const auto& item : items_.GetItems())
        item->RegisterZOrder(*this);
    BuildOrder();
    // The dump goes to the app's data folder, or to the working directory when no app object
    // exists.
    if (IsDeveloperMode() && DebugSettings().AutoDumpZOrder)
        DumpZOrder(Nubra::gNubraAppBase ? Nubra::gNubraAppBase->GetAppDataFolder() : ".");
}

void TCZOrderSolver::RegisterOverPart(TCItemPart& part) { over_.push_back(&part); }

template <class Visit>
void TCZOrderSolver::ForEachColumn(const Line& line, Visit visit) const
{
    // Two segments over the three sorted points; each covers x from its left end up to but not
    // including its right end, so a line visits a column at most once and a zero-width segment,
    // which would divide by zero, is skipped. Example: (0,10), (4,18), (4,18) gives columns 0..3
    // at rows 10, 12, 14, 16.
    for (int segment = 0; segment < 2; ++segment) {
        const Nubra::Point left = line.points[size_t(segment)], right = line.points[size_t(segment) + 1];
        for (int x = left.x; x < right.x; ++x)
            visit(x, left.y + (x - left.x) * (right.y - left.y) / (right.x - left.x));
    }
}

void TCZOrderSolver::CheckCrossParent(const TCItemPart& part)
{
    const std::string& parentName = part.GetZParentName();
    for (const auto& item : items_.GetItems()) {
        // The part's own object is skipped, since RegisterPart already looked there.
        const TCItemPart* parent = item.get() != &part.GetOwner() ? item->FindPart(parentName) : nullptr;
        if (!parent)
            continue;
        // The report also names the head of the parent's chain, the part whose floor line places
        // that chain.
        const TCItemPart& primary = PrimaryPart(*parent);
        faults_.push_back(Nubra::StrFormat("WARNING: Crossparent part: part: <%s>, parent: <%s>",
                                           PartPath(part).c_str(), PartPath(*parent).c_str()));
        faults_.push_back(Nubra::StrFormat("         primary part: <%s>", PartPath(primary).c_str()));
        // Only the first other object carrying that name is reported.
        return;
    }
    // No other object has a part of that name, or the part names itself as its parent.
    faults_.push_back(Nubra::StrFormat("WARNING: Invalid part (no zorder, no zparent): <%s>", PartPath(part).c_str()));
}

void TCZOrderSolver::RegisterPart(TCItemPart& part)
{
    const std::string& parent = part.GetZParentName();
    if (!parent.empty()) {
        TCItemPart* found = part.GetOwner().FindPart(parent);
        // A part naming itself as parent is not linked; it gets the warning and then a floor line
        // like any other.
        if (found && found != &part) {
            children_.emplace_back(found, &part);
            return;
        }
        CheckCrossParent(part);
    }
    // Kept on the screen, so a walker at its edge still has its place in depth.
    Line line{&part, part.GetFloorLine(), 0};
    for (Nubra::Point& point : line.points) {
        point.x = std::clamp(point.x, 0, kWidth - 1);
        point.y = std::clamp(point.y, 0, kHeight - 1);
        // floorY is the largest row, the lowest point on the screen, which SortLines uses to rank
        // free lines.
        line.floorY = std::max(line.floorY, point.y);
    }
    std::sort(line.points.begin(), line.points.end(), [](Nubra::Point a, Nubra::Point b) { return a.x < b.x; });
    // No column to stand in: it draws by its row alone, which is seldom what was meant.
    if (line.points[0].x == line.points[2].x)
        isolated_.push_back(&part);
    // The line's index in lines_ is what each column's crossings record.
    const int index = int(lines_.size());
    lines_.push_back(line);
    ForEachColumn(line, [this, index](int x, int y) {
        std::vector<Crossing>& column = columns_[size_t(x)];
        // touched_ lists each column once, when its first crossing arrives, so Clear and SortLines
        // visit only those.
        if (column.empty())
            touched_.push_back(x);
        column.push_back({y, index});
    });
}

TCZOrderSolver::Place TCZOrderSolver::NearestAt(int x, int y) const
{
    // Off-screen columns and rows above the top have no owner.
    if (x < 0 || x >= kWidth || y < 0)
        return {};
    const std::vector<Crossing>& column = columns_[size_t(x)];
    // The binary search needs the column sorted by row, which SortLines does, so this holds only
    // once the order is built.
    auto above = std::upper_bound(column.begin(), column.end(), y,
                                  [](int row, const Crossing& crossing) { return row < crossing.row; });
    // No crossing at or above row y in this column.
    if (above == column.begin())
        return {};
    const int row = std::prev(above)->row;
    // Of lines on the same row the first registered holds the cell.
    const auto first = std::lower_bound(column.begin(), above, row,
                                        [](const Crossing& crossing, int r) { return crossing.row < r; });
    return {first->line, row};
}

TCZOrderSolver::Cell TCZOrderSolver::GetCell(int x, int y) const
{
    // The lookup row is clamped to the screen, but depth counts from the unclamped y; a line at
    // row 100 gives depth 6 at y = 105.
    const Place place = NearestAt(x, std::min(y, kHeight - 1));
    if (place.line < 0)
        return {};
    return {y - place.row + 1, lines_[size_t(place.line)].part};
}

// Each line goes after the nearest line above it in every column it crosses, read one row
// above its own, where its own cells do not hide the others. Free lines go highest first,
// then in registration order; a cycle is broken the same way.
std::vector<int> TCZOrderSolver::SortLines()
{
    const size_t count = lines_.size();
    std::vector<std::vector<int>> after(count);
    std::vector<int> waiting(count, 0);
    // A repeated edge only counts twice on both sides; most repeats come from the next column.
    std::vector<int> lastBehind(count, -1);
    for (int x : touched_) {
        std::vector<Crossing>& column = columns_[size_t(x)];
        std::sort(column.begin(), column.end(),
                  [](const Crossing& a, const Crossing& b) { return a.row != b.row ? a.row < b.row : a.line < b.line; });
        // Of lines on one row the first registered holds the cells below.
        size_t run = 0;
        int behind = -1;
        for (size_t k = 0; k < column.size(); ++k) {
            if (k > 0 && column[k].row != column[k - 1].row) {
                // behind becomes the first line of the previous row, since run still marks where
                // that row began.
                behind = column[run].line;
                run = k;
            }
            const int front = column[k].line;
            // Lines in the topmost row of the column have nothing behind them.
            if (behind < 0 || lastBehind[size_t(front)] == behind)
                continue;
            lastBehind[size_t(front)] = behind;
            after[size_t(behind)].push_back(front);
            ++waiting[size_t(front)];
        }
    }
    auto later = [this](int a, int b) {
        const int ya = lines_[size_t(a)].floorY, yb = lines_[size_t(b)].floorY;
        // The queue treats this as "less than", so its top is the line with the smallest floorY,
        // the lower index winning a tie.
        return ya != yb ? ya > yb : a > b;
    };
    std::priority_queue<int, std::vector<int>, decltype(later)> ready(later);
    for (size_t i = 0; i < count; ++i)
        if (waiting[i] == 0)
            ready.push(int(i));
    // When every line waits on another, the graph has no start at all.
    rootMissing_ = count > 0 && ready.empty();
    std::vector<int> sorted;
    std::vector<bool> done(count, false);
    sorted.reserve(count);
    while (sorted.size() < count) {
        int next = -1;
        if (!ready.empty()) {
            next = ready.top();
            ready.pop();
        } else {
            // In a cycle, the highest line not yet placed is forced out next, ranked as free lines
            // are, and recorded.
            for (size_t i = 0; i < count; ++i)
                if (!done[i] && (next < 0 || later(next, int(i))))
                    next = int(i);
            brokenRoots_.push_back(next);
        }
        if (done[size_t(next)])
            continue;
        done[size_t(next)] = true;
        sorted.push_back(next);
        // A successor already forced out of a cycle is not queued again.
        for (int successor : after[size_t(next)])
            if (--waiting[size_t(successor)] == 0 && !done[size_t(successor)])
                ready.push(successor);
    }
    return sorted;
}

void TCZOrderSolver::Emit(TCItemPart* part)
{
    // emitted_ keeps each part to one place, which also stops a loop of children.
    if (!emitted_.insert(part).second)
        return;
    parts_.push_back(part);
    // Children follow their parent depth-first, in the order they were registered.
    for (const auto& [parent, child] : children_)
        if (parent == part)
            Emit(child);
}

void TCZOrderSolver::BuildOrder()
{
    parts_.clear();
    emitted_.clear();
    for (int line : SortLines())
        Emit(lines_[size_t(line)].part);
    // Over-parts come after every line, so they draw on top.
    for (TCItemPart* part : over_)
        Emit(part);
    // A child whose parent was never emitted is still drawn, at the very end, with a warning.
    for (const auto& [parent, child] : children_) {
        if (emitted_.count(child))
            continue;
        faults_.push_back(
            Nubra::StrFormat("WARNING: Invalid part (no zorder, no zparent): <%s>", PartPath(*child).c_str()));
        Emit(child);
    }
    // order_ holds the same parts, as the board interface's pointer type.
    order_.assign(parts_.begin(), parts_.end());
    if (IsDeveloperMode()) {
        ReportFaults();
        if (DebugSettings().DrawZOrderLines)
            ProbeBoss();
    }
}

void TCZOrderSolver::ReportFaults()
{
    // Copied so that the headers and depth parents join only this report, not faults_.
    std::vector<std::string> report = faults_;
    if (!isolated_.empty()) {
        report.push_back("Error! Isolated parts (no zorder, no zparent):\n--------------------------------------------");
        for (const TCItemPart* part : isolated_)
            report.push_back(Nubra::StrFormat("   --- part: <%s>", PartPath(*part).c_str()));
        report.push_back("-end----------------------------------------");
    }
    if (rootMissing_) {
        report.push_back("!!!Critical Error: Can't find root object, remake z-order");
        report.push_back("Root objects:");
        for (int line : brokenRoots_) {
            const TCItemPart* root = lines_[size_t(line)].part;
            report.push_back(Nubra::StrFormat("  [root]: <%s>", PartPath(*root).c_str()));
            for (const auto& [parent, child] : children_)
                if (parent == root)
                    report.push_back(Nubra::StrFormat("   -- <%s>", PartPath(*child).c_str()));
        }
    }
    if (DebugSettings().AutoDumpZOrder) {
        const std::vector<std::string> parents = ZParentRegister();
        report.insert(report.end(), parents.begin(), parents.end());
    }
    std::string text;
    for (const std::string& line : report)
        text += line + "\n";
    // The order is rebuilt while anyone walks; the same faults once are enough.
    if (text == lastReport_)
        return;
    // An empty report also updates it, so a fault that goes away and comes back is written again.
    lastReport_ = text;
    for (const std::string& line : report)
        WriteLog("%s", line.c_str());
}

std::vector<std::string> TCZOrderSolver::ZParentRegister() const
{
    std::vector<std::string> lines{"ZParent register:"};
    const TCItemPart* listed = nullptr;
    for (const auto& [parent, child] : children_) {
        // A parent whose children were not registered one after another gets its header again for
        // each run.
        if (parent != listed)
            lines.push_back(Nubra::StrFormat("  +Parent object: <%s>", PartPath(*parent).c_str()));
        listed = parent;
        lines.push_back(Nubra::StrFormat("   -object: <%s>", PartPath(*child).c_str()));
    }
    return lines;
}

void TCZOrderSolver::ProbeBoss()
{
    for (const Line& line : lines_) {
        if (line.part->GetOwner().GetName() != "boss")
            continue;
        ForEachColumn(line, [this](int x, int y) {
            // Reading one row up skips the boss's own crossing in that column.
            const Place behind = NearestAt(x, y - 1);
            // A comb rather than a wall, so what lies behind still shows.
            if (behind.line >= 0 && x % kProbeSpacing == 0)
                probes_.push_back({x, y, behind.row});
        });
    }
}

void TCZOrderSolver::DrawDebugLines(Nubra::Graphics& graphics) const
{
    graphics.SetColor(Nubra::Color(0, 255, 255));
    // Cyan for each floor line's two segments; magenta from the boss's row to the row behind him
    // at each probe.
    for (const Line& line : lines_)
        for (size_t i = 0; i < 2; ++i)
            graphics.DrawLine(line.points[i].x, line.points[i].y, line.points[i + 1].x, line.points[i + 1].y);
    graphics.SetColor(Nubra::Color(255, 0, 255));
    for (const Probe& probe : probes_)
        graphics.DrawLine(probe.x, probe.row, probe.x, probe.behindRow);
}

bool TCZOrderSolver::DumpZOrder(const std::string& folder) const
{
    const std::string path = (std::filesystem::path(folder) / "debug_z.log").string();
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    std::fputs("============================================\n ZOrder\n", file);
    for (const TCItemPart* part : parts_)
        std::fprintf(file, "Object: <%s>\n", PartPath(*part).c_str());
    // A failed close, as when the final flush fails, also returns false.
    return std::fclose(file) == 0;
}
