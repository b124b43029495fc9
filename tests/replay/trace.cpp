// Writes the replay trace: reads the game's globals and the test kit's records,
// so the game itself knows nothing about tracing.
#include "tests/replay/trace.h"

#include <cstdio>

#include "game/game.h"
#include "kit/testkit.h"
#include "tests/support/sound_names.h"

namespace trace {
namespace {

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    // The cast to unsigned char keeps bytes above 0x7F from reading as negative and falling into
    // the control-character branch.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string num(long long v) {
  return std::to_string(v);
}

// The fighter's eight fields as a JSON object, in a fixed key order, each printed as a decimal
// number.
std::string fighter(const Fighter& f) {
  return "{\"facing\":" + num(f.facing) + ",\"health\":" + num(f.health) +
         ",\"cell\":" + num(f.cell) + ",\"state\":" + num(f.state) +
         ",\"stateFrames\":" + num(f.stateFrames) +
         ",\"bufferedCommand\":" + num(f.bufferedCommand) +
         ",\"specialFlag\":" + num(f.specialFlag) + ",\"stepDelta\":" + num(f.stepDelta) + "}";
}

std::string round() {
  const RoundState& r = roundState;
  return "{\"phase\":" + num(r.phase) + ",\"phaseFrames\":" + num(r.phaseFrames) +
         ",\"roundNumber\":" + num(r.roundNumber) + ",\"redWins\":" + num(r.redWins) +
         ",\"blueWins\":" + num(r.blueWins) + ",\"clockFrames\":" + num(r.clockFrames) + "}";
}

// Position of a handle in the sprite table of both players, or -1 when the handle is -1 or is in
// no slot; frameLine drops graphics that get -1. With the test fixture's fake handles, handle 305
// gives index 5.
int spriteIndex(int handle) {
  if (handle == -1)
    return -1;
  for (int i = 0; i < 2 * kSpritesPerPlayer; ++i) {
    if (spriteTable[i] == handle)
      return i;
  }
  return -1;
}

std::string fontName(int handle) {
  // The -1 check keeps a font global that is still -1 from matching a text drawn with handle -1;
  // such a text is reported as "other".
  if (handle != -1 && handle == fontLarge)
    return "large";
  if (handle != -1 && handle == fontMedium)
    return "medium";
  return "other";
}

// The scene a frame ran is the one the previous frame left (the title for
// the first frame); the frame itself may already have switched it.
int sceneAfterLastFrame = SceneTitle;

// Each list starts as "[", so a size above 1 means an item is already there and a comma is needed;
// the caller adds the closing bracket.
void appendItem(std::string& list, const std::string& item) {
  if (list.size() > 1)
    list += ',';
  list += item;
}

}  // namespace

// Items appear in the order of the current frame's records. Sounds whose name is empty are left
// out, texts carry their position, colour and font name, and graphics are kept only for
// sprite-table handles.
std::string frameLine(int frame) {
  // Must be called once per frame, in frame order, because sceneAfterLastFrame carries the scene
  // from one call to the next; frame 0 always reports the title.
  const int sceneRan = frame == 0 ? SceneTitle : sceneAfterLastFrame;
  sceneAfterLastFrame = scene;
  std::string sounds = "[", texts = "[", sprites = "[";
  for (const testkit::Record& r : testkit::frameRecords()) {
    switch (r.call) {
      case testkit::Call::PlaySound: {
        const std::string name = sounds::nameOf(r.handle);
        if (!name.empty())
          appendItem(sounds, quoted(name));
        break;
      }
      case testkit::Call::StopSound: {
        const std::string name = sounds::nameOf(r.handle);
        if (!name.empty())
          appendItem(sounds, quoted("stop:" + name));
        break;
      }
      case testkit::Call::Text:
        appendItem(texts, "[" + quoted(r.text) + "," + num(r.x) + "," + num(r.y) + "," +
                              num(r.colour) + "," + quoted(fontName(r.handle)) + "]");
        break;
      case testkit::Call::Graphic: {
        const int index = spriteIndex(r.handle);
        if (index >= 0)
          appendItem(sprites, "[" + num(index) + "," + num(r.x) + "," + num(r.y) + "]");
        break;
      }
      default:
        break;
    }
  }
  // The three lists were opened with "[" above and are closed here.
  return "{\"frame\":" + num(frame) + ",\"scene\":" + num(sceneRan) +
         ",\"frameCounter\":" + num(frameCounter) + ",\"round\":" + round() +
         ",\"p1\":" + fighter(player1) + ",\"p2\":" + fighter(player2) + ",\"sounds\":" + sounds +
         "],\"texts\":" + texts + "],\"sprites\":" + sprites + "]}";
}

std::string exitLine(int exitCode) {
  // The removal comes after the last keyboard read, so the current frame's
  // records hold it even when the whole history is not kept.
  bool removed = false;
  // Any RemoveFont record with a nonzero handle among the last frame's records sets fontRemoved.
  for (const testkit::Record& r : testkit::frameRecords()) {
    if (r.call == testkit::Call::RemoveFont && r.handle != 0)
      removed = true;
  }
  std::string boxes = "[";
  // Every message box text the kit reports, quoted, in the kit's order.
  for (const std::string& text : testkit::messageBoxes()) appendItem(boxes, quoted(text));
  return "{\"exit\":" + num(exitCode) + ",\"fontRemoved\":" + (removed ? "true" : "false") +
         ",\"messageBoxes\":" + boxes + "]}";
}

}  // namespace trace
