/*
 * Parses text test scripts into commands and plays them against a ScriptTarget, one update at a
 * time. ParseScript splits each line into commands at semicolons, except "type" lines, and checks
 * each command's word count against a table. ScriptRunner::OnUpdate runs commands in order. A
 * command that must span updates returns false and keeps its progress in the shared counter, which
 * is reset to -1 whenever a command completes. When the list runs dry, TakeMore pulls further
 * lines from the more callback. A shot command blocks updates until OnDraw has saved the drawn
 * frame.
 */
#include "Script.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The number of words each command takes, at least and at most (-1: any number).
struct Shape
{
    size_t least;
    // Most words allowed; a negative value lifts the upper bound, since ParseLine only checks it
    // when it is zero or more.
    int most;
};
// Every command a script may use, keyed by name; a name missing here makes ParseLine fail. Counts
// cover the words after the name, so "press 10 20 right" has three words and fits {2, 3}.
const std::map<std::string, Shape> kCommands = {
    {"wait", {1, 1}},
    {"until", {1, -1}},
    {"move", {2, 2}},
    {"press", {2, 3}},
    {"release", {2, 3}},
    {"click", {2, 3}},
    {"drag", {4, 5}},
    {"key", {1, -1}},
    {"keydown", {1, -1}},
    {"keyup", {1, -1}},
    {"type", {1, -1}},
    {"shot", {1, 1}},
    {"report", {0, 0}},
    {"traffic", {0, 0}},
    {"effects", {1, 1}},
    {"quit", {0, 0}},
    {"show", {1, 1}},
    {"cursor", {1, 1}},
    {"fade", {0, 0}},
    {"crash", {0, 0}},
    {"crash-beside-busy-loop", {0, 0}},
    {"charges", {5, 5}},
    {"echo", {0, -1}},
    {"crash-heap-locked", {0, 0}},
    {"crash-display-locked", {0, 0}},
    {"send-to-gone-window", {0, 0}},
};

// The longest an "until" waits when it names no limit.
constexpr int kDefaultUntilLimit = 1000;

// Reads a word with atoi, so a word that is not a number counts as 0 and "12px" counts as 12.
int Number(const std::string& word)
{
    return std::atoi(word.c_str());
}

// Picks the mouse button from the word at index: "right" gives 3, "middle" gives 2, and a missing
// or any other word gives 1.
int ButtonOf(const Command& command, size_t index)
{
    if (command.words.size() <= index) {
        return 1;
    }
    return command.words[index] == "right" ? 3 : command.words[index] == "middle" ? 2 : 1;
}

// A key's name is the rest of the command: SDL's names have spaces ("Keypad +").
std::string KeyName(const Command& command)
{
    return command.rest;
}

// Parses one command and appends it, leaving commands untouched for a blank line or one whose
// first word starts with '#'. words holds the whitespace-split arguments, while rest keeps the raw
// text after the name, so "echo a  b" stores rest "a  b" with both spaces. Returns false, with
// error naming the line, when the name is unknown or the word count falls outside its Shape.
bool ParseLine(const std::string& text, int line, std::vector<Command>& commands, std::string& error)
{
    std::istringstream words(text);
    Command command;
    command.line = line;
    if (!(words >> command.name) || command.name[0] == '#') {
        return true;
    }
    std::string word;
    while (words >> word) {
        command.words.push_back(word);
    }
    // The name is the first non-blank token, so its first occurrence in text is where the command
    // starts; rest begins at the next non-blank character after it.
    size_t start = text.find(command.name) + command.name.size();
    size_t first = text.find_first_not_of(" \t", start);
    command.rest = first == std::string::npos ? "" : text.substr(first);
    auto shape = kCommands.find(command.name);
    if (shape == kCommands.end()) {
        error = "line " + std::to_string(line) + ": unknown command \"" + command.name + "\"";
        return false;
    }
    size_t count = command.words.size();
    if (count < shape->second.least || (shape->second.most >= 0 && count > size_t(shape->second.most))) {
        error = "line " + std::to_string(line) + ": wrong number of arguments for \"" + command.name + "\"";
        return false;
    }
    commands.push_back(command);
    return true;
}

} // namespace

// Appends commands for each line of text, numbering lines from 1; parts split at ';' share their
// line's number. Stops at the first bad command and returns false, keeping the commands already
// appended.
bool ParseScript(const std::string& text, std::vector<Command>& commands, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // "type" takes its text whole, semicolons included.
        std::istringstream first(line);
        std::string name;
        first >> name;
        if (name == "type") {
            if (!ParseLine(line, number, commands, error)) {
                return false;
            }
            continue;
        }
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, ';')) {
            if (!ParseLine(part, number, commands, error)) {
                return false;
            }
        }
    }
    return true;
}

ScriptRunner::ScriptRunner(ScriptTarget& target, std::vector<Command> commands, std::string outputFolder)
    : target(target), commands(std::move(commands)), outputFolder(std::move(outputFolder))
{}

// A command returning false stays current and keeps counter for the next call; one returning true
// advances next and resets counter to -1, which each handler reads as its first call.
void ScriptRunner::OnUpdate()
{
    while (!ended && pendingShot.empty() && (next < commands.size() || TakeMore())) {
        if (!Run(commands[next])) {
            return;
        }
        ++next;
        counter = -1;
    }
    // Reached with nothing pending only when the commands and the more callback are both
    // exhausted, or a fetched line failed to parse, so the run ends here.
    if (!ended && pendingShot.empty()) {
        ended = true;
        target.Quit();
    }
}

// Reads lines from more, if it is set, until one adds a command to run. Blank or comment lines add
// nothing, so reading goes on past them. A parse error sets failed, prints it and returns false,
// which lets OnUpdate end the run.
bool ScriptRunner::TakeMore()
{
    std::string line;
    while (more && more(line)) {
        std::string error;
        if (!ParseScript(line, commands, error)) {
            failed = true;
            print("FAIL: " + error);
            return false;
        }
        if (next < commands.size()) {
            return true;
        }
    }
    return false;
}

// next already points past the shot command, so commands[next - 1] is that shot. pendingShot is
// cleared even when saving fails, which lets OnUpdate resume.
void ScriptRunner::OnDraw()
{
    if (pendingShot.empty()) {
        return;
    }
    if (!target.SaveScreen(outputFolder + "/" + pendingShot)) {
        Fail(commands[next - 1], "cannot write " + pendingShot);
    }
    pendingShot.clear();
}

// Carries out one command and returns true when it is done; false keeps it current for the next
// update. The sizes of w come from ParseLine's word counts.
bool ScriptRunner::Run(const Command& command)
{
    const std::vector<std::string>& w = command.words;
    const std::string& name = command.name;
    if (name == "wait") {
        if (counter < 0) {
            counter = Number(w[0]);
        }
        // wait 3 loads counter with 3, returns false for three updates and true on the fourth;
        // wait 0 finishes at once.
        return counter-- == 0;
    }
    if (name == "until") {
        return Until(command);
    }
    if (name == "drag") {
        return Drag(command);
    }
    if (name == "move") {
        target.MouseMove(Number(w[0]), Number(w[1]));
    } else if (name == "press" || name == "release" || name == "click") {
        int x = Number(w[0]);
        int y = Number(w[1]);
        int button = ButtonOf(command, 2);
        // click sends the press and the release in the same update.
        if (name != "release") {
            target.MouseButton(x, y, button, true);
        }
        if (name != "press") {
            target.MouseButton(x, y, button, false);
        }
    } else if (name == "key" || name == "keydown" || name == "keyup") {
        bool known = true;
        // keydown sends only the press and keyup only the release; if the press names an unknown
        // key, the release is not tried.
        if (name != "keyup") {
            known = target.Key(KeyName(command), true);
        }
        if (known && name != "keydown") {
            known = target.Key(KeyName(command), false);
        }
        if (!known) {
            Fail(command, "no key is named \"" + KeyName(command) + "\"");
        }
    } else if (name == "type") {
        target.Type(command.rest);
    } else if (name == "shot") {
        // Taken once the screen has been drawn; the script goes on after that.
        pendingShot = w[0];
        // Advancing here marks the shot as done, while returning false halts OnUpdate's loop until
        // OnDraw has saved the frame.
        ++next;
        return false;
    } else if (name == "report") {
        std::vector<std::string> lines;
        target.Report(lines);
        for (const std::string& line : lines) {
            print(line);
        }
    } else if (name == "traffic") {
        print(target.Traffic());
    } else if (name == "show") {
        if (!target.ShowWindow(w[0])) {
            Fail(command, "no window is named \"" + w[0] + "\"");
        }
    } else if (name == "cursor") {
        if (!target.UseCursor(w[0])) {
            Fail(command, "no cursor is named \"" + w[0] + "\"");
        }
    } else if (name == "charges") {
        std::array<float, 5> charges{};
        // ParseLine guarantees exactly five words, so every slot is filled; std::stof throws on a
        // word with no leading number, unlike Number, which gives 0.
        std::transform(w.begin(), w.end(), charges.begin(), [](const std::string& word) { return std::stof(word); });
        if (!target.SetBonusCharges(charges)) {
            Fail(command, "no bonus panel is shown");
        }
    } else if (name == "echo") {
        print(command.rest);
    } else if (name == "fade") {
        target.StartFadeIn();
    } else if (name == "effects") {
        target.ForceEffects(w[0] == "on");
    } else if (name == "crash") {
        target.Crash();
    } else if (name == "crash-beside-busy-loop") {
        target.CrashBesideABusyLoop();
    } else if (name == "crash-heap-locked") {
        target.CrashWithTheHeapLocked();
    } else if (name == "crash-display-locked") {
        target.CrashWithTheDisplayLocked();
    } else if (name == "send-to-gone-window") {
        if (!target.SendToAGoneWindow()) {
            Fail(command, "the program does not run on X11");
        }
    } else if (name == "quit") {
        // Returns false so next is not advanced; ended keeps OnUpdate from running anything more.
        ended = true;
        target.Quit();
        return false;
    }
    return true;
}

// Spreads over steps + 1 updates: the first moves to the start and presses button 1, each later
// update moves counter/steps of the way, and the last lands on the end point and releases. With
// drag 0 0 7 0 3, integer division gives moves to x 2, 4 and 7. steps defaults to 10 and is at
// least 1.
bool ScriptRunner::Drag(const Command& command)
{
    const std::vector<std::string>& w = command.words;
    int fromX = Number(w[0]);
    int fromY = Number(w[1]);
    int toX = Number(w[2]);
    int toY = Number(w[3]);
    int steps = w.size() > 4 ? std::max(1, Number(w[4])) : 10;
    if (counter < 0) {
        target.MouseMove(fromX, fromY);
        target.MouseButton(fromX, fromY, 1, true);
        counter = 0;
        return false;
    }
    ++counter;
    target.MouseMove(fromX + (toX - fromX) * counter / steps, fromY + (toY - fromY) * counter / steps);
    if (counter < steps) {
        return false;
    }
    target.MouseButton(toX, toY, 1, false);
    return true;
}

// A trailing "max N" sets the limit and is cut off first, but only when at least one condition
// word comes before it. With until ready max 2, Holds is asked up to three times; the third false
// answer makes counter 3 > 2, and the command fails. A failure still returns true, but Fail has
// set ended.
bool ScriptRunner::Until(const Command& command)
{
    std::vector<std::string> condition = command.words;
    int limit = kDefaultUntilLimit;
    if (condition.size() >= 3 && condition[condition.size() - 2] == "max") {
        limit = Number(condition.back());
        condition.resize(condition.size() - 2);
    }
    if (counter < 0) {
        counter = 0;
    }
    if (target.Holds(condition)) {
        return true;
    }
    if (++counter > limit) {
        Fail(command, "the condition did not come true in " + std::to_string(limit) + " updates");
        return true;
    }
    return false;
}

// Prints the failure with the command's script line and name, then ends the run and quits the
// target.
void ScriptRunner::Fail(const Command& command, const std::string& message)
{
    failed = true;
    print("FAIL line " + std::to_string(command.line) + " (" + command.name + "): " + message);
    ended = true;
    target.Quit();
}
