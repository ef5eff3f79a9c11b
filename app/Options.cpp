// The mode's options on a command line.
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The argument as ASCII; anything else makes it no value of ours.
std::string Ascii(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
  return out;
}

// A step: a positive finite number, "h" after it for a factor of the height.
bool ParseStep(const std::string& text, TAlignMode& mode) {
  std::string number = text;
  const bool perHeight = !number.empty() && (number.back() == 'h' || number.back() == 'H');
  if (perHeight) number.pop_back();
  if (number.empty() || number.front() == '+' || number.front() == '-') return false;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v) || !(v > 0.0)) return false;
  mode.step = v;
  mode.stepPerHeight = perHeight;
  return true;
}

struct TOptionValue {
  bool ok = false;
  std::string text;
};

// The value of option name at args[i]: after "=" or the next argument.
TOptionValue ValueOf(const std::vector<std::u16string>& args, size_t& i, std::string_view name) {
  const std::string a = Ascii(args[i]);
  if (a.size() > name.size()) return {true, a.substr(name.size() + 1)};
  if (i + 1 >= args.size()) return {};
  ++i;
  return {true, Ascii(args[i])};
}

bool IsOption(const std::u16string& a, std::string_view name) {
  const std::string s = Ascii(a);
  return s == name || (s.size() > name.size() && s.starts_with(name) && s[name.size()] == '=');
}

}  // namespace

TAlignOptionParse ParseAlignOption(const std::vector<std::u16string>& args, size_t& i, TAlignMode& mode,
                                   std::string& error) {
  static constexpr std::string_view kNames[] = {"--anchor", "--to", "--spacing", "--step", "--along"};
  if (i >= args.size()) return TAlignOptionParse::NotMine;
  std::string_view name;
  for (std::string_view n : kNames) {
    if (IsOption(args[i], n)) name = n;
  }
  if (name.empty()) return TAlignOptionParse::NotMine;
  const size_t first = i;
  const TOptionValue v = ValueOf(args, i, name);
  auto bad = [&](const char* expected) {
    error = std::string(name) + (v.ok ? " '" + v.text + "'" : std::string()) + ": " + expected;
    i = first;
    return TAlignOptionParse::Bad;
  };
  if (!v.ok) return bad("needs a value (see --help)");
  const std::string& x = v.text;
  if (name == "--anchor") {
    if (x == "start") {
      mode.anchor = TAlignAnchor::Start;
    } else if (x == "centre" || x == "center") {
      mode.anchor = TAlignAnchor::Centre;
    } else if (x == "end") {
      mode.anchor = TAlignAnchor::End;
    } else {
      return bad("give start, centre or end");
    }
  } else if (name == "--to") {
    if (x == "point") {
      mode.reference = TAlignReference::Point1;
    } else if (x == "nearest-text") {
      mode.reference = TAlignReference::NearestText;
    } else {
      return bad("give point or nearest-text");
    }
  } else if (name == "--spacing") {
    if (x != "none" && x != "even") return bad("give none or even");
    if (x == "even" && mode.spacing == TAlignSpacing::Step) return bad("choose one of --spacing even and --step");
    mode.spacing = x == "even" ? TAlignSpacing::Even : TAlignSpacing::None;
  } else if (name == "--step") {
    if (mode.spacing == TAlignSpacing::Even) return bad("choose one of --spacing even and --step");
    if (!ParseStep(x, mode)) return bad("give a number greater than 0, or such a number and h (1.5h)");
    mode.spacing = TAlignSpacing::Step;
  } else {
    if (x == "axes") {
      mode.direction = TAlignDirection::Axes;
    } else if (x == "p1p2") {
      mode.direction = TAlignDirection::Points12;
    } else {
      return bad("give axes or p1p2");
    }
  }
  return TAlignOptionParse::Taken;
}

bool ParseAlignOptions(const std::vector<std::u16string>& args, TAlignMode& mode, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    switch (ParseAlignOption(args, i, mode, error)) {
      case TAlignOptionParse::Taken:
        break;
      case TAlignOptionParse::NotMine:
        error = "unknown option '" + Ascii(args[i]) + "'";
        return false;
      case TAlignOptionParse::Bad:
        return false;
    }
  }
  return true;
}

const char kAlignOptionsHelp[] =
    "Modes (the window program takes them too; without them, the tool's own):\n"
    "  --anchor start|centre|end\n"
    "                the point of each text that lands on the line: its start\n"
    "                (the default), the middle of its baseline, or its end (the\n"
    "                start plus the direction vector the host wrote; for a zero\n"
    "                vector, the length the host draws from the text's sizes)\n"
    "  --to point|nearest-text\n"
    "                the line runs through point 1 (the default), or through\n"
    "                the text nearest to point 1, which stays where it is\n"
    "  --spacing even\n"
    "                spread the texts along the line: the first and the last\n"
    "                stay, the others get equal steps between them\n"
    "  --step N, --step Nh\n"
    "                a fixed step along the line, N drawing units or N times\n"
    "                each text's height, from the text nearest to point 1\n"
    "  --along p1p2  the line through points 1 and 2 instead of the axis\n"
    "                system; a file without point 2 is refused\n";
