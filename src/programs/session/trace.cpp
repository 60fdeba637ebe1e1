/*
 * Turns one game state into one line of JSON. Tables pair each field's name with a function that
 * writes its value, and one loop runs through a table to fill an object. The overloads of value
 * choose the form by type: a number, an array, or a nested object for a car, filled from the car's
 * own table.
 */
#include "programs/session/trace.h"

#include <iterator>

#include "programs/session/field_count.h"

namespace {

// The braces come from the constructor and destructor, so scope decides where the text ends: an
// inner object must be gone before the outer one takes its next key.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    ~JsonObject() { out_ += '}'; }
    // Returns the string just past the colon, so the value must be appended before the next call.
    // Names go in unescaped.
    std::string& key(const char* name) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return out_;
    }

private:
    std::string& out_;
    bool first_ = true;
};

// Narrower integers convert to long, so a char comes out as its code, not as a letter.
void value(std::string& out, long n) { out += std::to_string(n); }

// A row holding 1, 0, 2 becomes [1,0,2]; a table of rows recurses into nested arrays.
template <typename T, size_t N>
void value(std::string& out, const T (&row)[N]) {
    out += '[';
    for (size_t i = 0; i < N; ++i) {
        if (i) out += ',';
        value(out, row[i]);
    }
    out += ']';
}

// Declared early because the entries for leftCar and rightCar call it, while its body needs
// kCarFields and writeFields.
void value(std::string& out, const Car& car);

// Every field in declaration order: a new field is one more line here.
#define FIELD(Type, name)                                                   \
    {                                                                       \
#name, [](std::string & out, const Type& s) { value(out, s.name); } \
    }

template <typename Type>
struct Field {
    const char* name;
    void (*write)(std::string&, const Type&);
};

const Field<Car> kCarFields[] = {
    FIELD(Car, floor),        FIELD(Car, step),  FIELD(Car, movingUp),  FIELD(Car, movingDown),  FIELD(Car, doorsOpen),
    FIELD(Car, doorsClosing), FIELD(Car, ready), FIELD(Car, headingUp), FIELD(Car, headingDown),
};

const Field<GameState> kGameFields[] = {
    FIELD(GameState, leftCar),
    FIELD(GameState, rightCar),
    FIELD(GameState, callTable),
    FIELD(GameState, lowestUpCall),
    FIELD(GameState, highestDownCall),
    FIELD(GameState, scanFloor),
    FIELD(GameState, playerX),
    FIELD(GameState, playerY),
    FIELD(GameState, playerFloor),
    FIELD(GameState, playerWalkingLeft),
    FIELD(GameState, playerWalkingRight),
    FIELD(GameState, playerInLeftCar),
    FIELD(GameState, playerInRightCar),
    FIELD(GameState, playerColor),
    FIELD(GameState, gemTaken),
    FIELD(GameState, allGemsTaken),
    FIELD(GameState, guardX),
    FIELD(GameState, guardY),
    FIELD(GameState, guardFloor),
    FIELD(GameState, guardWalkingLeft),
    FIELD(GameState, guardWalkingRight),
    FIELD(GameState, guardLeftTurnX),
    FIELD(GameState, guardRightTurnX),
    FIELD(GameState, guardLampColor),
    FIELD(GameState, guardBlinkCount),
    FIELD(GameState, guardInLeftCar),
    FIELD(GameState, guardInRightCar),
    FIELD(GameState, playAgain),
    FIELD(GameState, gameActive),
    FIELD(GameState, keyChar),
    FIELD(GameState, keyScan),
    FIELD(GameState, savedVideoMode),
};

#undef FIELD

// A field added to the state and left out of the trace fails here.
static_assert(std::size(kCarFields) == kFieldCount<Car>, "a field of Car has no entry in the trace");
static_assert(std::size(kGameFields) == kFieldCount<GameState>, "a field of GameState has no entry in the trace");

template <typename Type, size_t N>
void writeFields(JsonObject& object, const Field<Type> (&fields)[N], const Type& s) {
    for (const Field<Type>& f : fields) f.write(object.key(f.name), s);
}

void value(std::string& out, const Car& car) {
    JsonObject object(out);
    writeFields(object, kCarFields, car);
}

}  // namespace

std::string traceLine(int gameNumber, int tickNumber, long read, const GameState& state) {
    std::string out;
    out.reserve(1024);
    {
        // The block destroys the object before the return, so the closing brace is already in the
        // string.
        JsonObject object(out);
        value(object.key("game"), gameNumber);
        value(object.key("tick"), tickNumber);
        value(object.key("read"), read);
        writeFields(object, kGameFields, state);
    }
    return out;
}
