/*
 * Parses effect-file text into a Description. Parse first rejects oversized input and control
 * bytes, then a recursive-descent Parser reads top-level declarations one keyword at a time:
 * parameters, samplers, shaders, glsl blocks and techniques. The lexing helpers skip whitespace
 * and comments before each token and count newlines, so the first failure can report its line. Two
 * name maps record each declaration as it is parsed, and samplers and passes look names up in
 * them. A texture or shader must therefore be declared before anything that refers to it.
 */
#include "platform/fx_parser.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/render_states.h"

namespace Fx {

// Gives the number of floats one element holds, which sizes Param::value. Int counts as one float,
// a 4x4 matrix as 16, and a texture as 0, so a texture's value vector stays empty.
int ComponentCount(ParamType type) {
    switch (type) {
    case ParamType::Float:
    case ParamType::Int: return 1;
    case ParamType::Float2: return 2;
    case ParamType::Float3: return 3;
    case ParamType::Float4: return 4;
    case ParamType::Float4x4: return 16;
    case ParamType::Texture: return 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

namespace {

struct TypeName {
    const char* name;
    ParamType type;
};
// Both the HLSL and the GLSL spellings map to the same type. Same matches them without regard to
// case, so "FLOAT3" and "Vec3" are accepted as well.
const TypeName kTypes[] = {
    {"float", ParamType::Float},   {"float2", ParamType::Float2},     {"float3", ParamType::Float3},
    {"float4", ParamType::Float4}, {"float4x4", ParamType::Float4x4}, {"int", ParamType::Int},
    {"vec2", ParamType::Float2},   {"vec3", ParamType::Float3},       {"vec4", ParamType::Float4},
    {"mat4", ParamType::Float4x4}, {"texture", ParamType::Texture},
};

// Used for keywords, type words and state names. Declared names go through the maps instead, and
// those compare exactly.
bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Reads forward through [m_p, m_end) and appends to *m_out as each declaration completes. Every
// grammar method returns false right after a Fail, and each caller returns false in turn, so
// parsing stops at the first error.
class Parser {
public:
    Parser(const char* text, size_t length, Description* out) : m_p(text), m_end(text + length), m_out(out) {}

    // Formats the message as "line N: what", where N is the line at which the first Fail happened.
    bool Run(std::string* error) {
        bool ok = File();
        if (!ok && error) *error = "line " + std::to_string(m_errorLine) + ": " + m_error;
        return ok;
    }

private:
    const char* m_p;
    const char* m_end;
    Description* m_out;
    // Names already declared, so that each declaration is checked in constant
    // time: a file of many thousands of them must not take quadratic time.
    std::unordered_map<std::string, int> m_values;   // parameter index, or -1 for a sampler
    std::unordered_map<std::string, int> m_shaders;  // shader index
    // Counts passes across all techniques, for the kMaxPasses bound.
    size_t m_passes = 0;
    // Running total of glsl block bodies, in bytes.
    size_t m_commonBytes = 0;
    // Starts at 1. Only newlines advance it, whether seen by SkipSpace, SkipComment or RawBlock.
    int m_line = 1;
    std::string m_error;
    int m_errorLine = 0;

    // Keeps only the first message and its line, so later Fail calls from outer callers cannot
    // overwrite the real cause. It always returns false, so callers can write `return Fail(...)`.
    bool Fail(const std::string& what) {
        if (m_error.empty()) {
            m_error = what;
            m_errorLine = m_line;
        }
        return false;
    }

    // ---- lexing ----

    void SkipSpace() {
        // Newlines are handled apart from other whitespace so that they are counted. A // comment
        // leaves its newline behind, and the next turn of this loop counts it.
        while (m_p < m_end) {
            if (*m_p == '\n') {
                ++m_line;
                ++m_p;
            } else if (std::isspace(static_cast<unsigned char>(*m_p))) {
                ++m_p;
            } else if (!SkipComment()) {
                break;
            }
        }
    }

    // Steps over a comment that starts here: a // comment up to its line's
    // end (the line end stays), a /* */ comment to its close or the end of
    // the text, counting its lines. False, without moving, elsewhere.
    bool SkipComment() {
        // A '/' needs a following character to start a comment; a lone final '/' is left as it is.
        if (m_p + 1 >= m_end || m_p[0] != '/') return false;
        if (m_p[1] == '/') {
            while (m_p < m_end && *m_p != '\n') ++m_p;
            return true;
        }
        if (m_p[1] != '*') return false;
        m_p += 2;
        while (m_p + 1 < m_end && !(m_p[0] == '*' && m_p[1] == '/')) {
            if (*m_p == '\n') ++m_line;
            ++m_p;
        }
        m_p = m_p + 1 < m_end ? m_p + 2 : m_end;
        return true;
    }

    // Consumes any whitespace and comments first, so a file with only comments left counts as
    // ended.
    bool AtEnd() {
        SkipSpace();
        return m_p >= m_end;
    }

    bool Peek(char c) {
        SkipSpace();
        return m_p < m_end && *m_p == c;
    }

    bool Accept(char c) {
        if (!Peek(c)) return false;
        ++m_p;
        return true;
    }

    bool Expect(char c) {
        if (Accept(c)) return true;
        return Fail(std::string("expected '") + c + "'");
    }

    // A name is a letter or '_' followed by letters, digits or '_'. On input such as "2x", nothing
    // is consumed and the result is "expected a name".
    bool Identifier(std::string* out) {
        SkipSpace();
        const char* start = m_p;
        if (m_p < m_end && (std::isalpha(static_cast<unsigned char>(*m_p)) || *m_p == '_')) {
            while (m_p < m_end && (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_')) ++m_p;
        }
        if (m_p == start) return Fail("expected a name");
        out->assign(start, m_p);
        return true;
    }

    // Gathers up to 63 characters drawn from digits and "+-.eE", and strtod must consume all of
    // them. "1.5e3" gives 1500. "1-2" is gathered whole, but strtod stops at '-', so it fails.
    bool Number(float* out) {
        SkipSpace();
        char buffer[64];
        size_t n = 0;
        while (m_p < m_end && n + 1 < sizeof buffer &&
               (std::isdigit(static_cast<unsigned char>(*m_p)) || std::strchr("+-.eE", *m_p))) {
            buffer[n++] = *m_p++;
        }
        buffer[n] = '\0';
        char* stop = nullptr;
        double v = std::strtod(buffer, &stop);
        // n == 0 covers a token that starts with no numeric character at all.
        if (n == 0 || stop != buffer + n) return Fail("expected a number");
        // Beyond a float the value would become infinite (or the conversion
        // undefined); every caller wants a finite number.
        if (!(std::fabs(v) <= 3.4028234663852886e38)) return Fail("a number out of range");
        // A trailing f or F suffix, as in 0.5f, is skipped after the value is read.
        if (m_p < m_end && (*m_p == 'f' || *m_p == 'F')) ++m_p;
        *out = static_cast<float>(v);
        return true;
    }

    // The text between a '{' (already read) and its matching '}', which is
    // consumed. Comments may hold braces; GLSL has no strings.
    bool RawBlock(std::string* out, int* startLine) {
        *startLine = m_line;
        // depth counts unmatched '{'. startLine is the line holding the character just after the
        // opening brace.
        const char* start = m_p;
        int depth = 1;
        while (m_p < m_end) {
            char c = *m_p;
            if (SkipComment()) continue;
            if (c == '\n') {
                ++m_line;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth == 0) {
                    // The body excludes both braces.
                    out->assign(start, m_p);
                    ++m_p;
                    return true;
                }
            }
            ++m_p;
        }
        return Fail("a GLSL block has no closing '}'");
    }

    // ---- grammar ----

    bool File() {
        // Any first word that is not a keyword is taken as a parameter type, and ParamDecl rejects
        // the ones it does not know.
        while (!AtEnd()) {
            std::string word;
            if (!Identifier(&word)) return false;
            bool ok;
            if (Same(word, "technique"))
                ok = TechniqueDecl();
            else if (Same(word, "vertexshader"))
                ok = ShaderDecl(true);
            else if (Same(word, "pixelshader"))
                ok = ShaderDecl(false);
            else if (Same(word, "glsl"))
                ok = CommonBlock();
            else if (Same(word, "sampler") || Same(word, "sampler2D"))
                ok = SamplerDecl(false);
            else if (Same(word, "samplerCUBE"))
                ok = SamplerDecl(true);
            else
                ok = ParamDecl(word);
            if (!ok) return false;
        }
        // An empty file, or one holding only declarations, fails here.
        if (m_out->techniques.empty()) return Fail("the file has no technique");
        return true;
    }

    // Parameters and samplers share one namespace and one count. Shaders are kept in a separate
    // map, so a shader may reuse a parameter's name. With 256 entries already present, the next
    // one fails.
    bool NameIsFree(const std::string& name) {
        if (m_values.count(name)) return Fail("'" + name + "' is declared twice");
        if (m_out->params.size() + m_out->samplers.size() >= kMaxParams)
            return Fail("more than " + std::to_string(kMaxParams) + " parameters and samplers");
        return true;
    }

    bool ParamDecl(const std::string& typeWord) {
        const TypeName* type = nullptr;
        for (const TypeName& t : kTypes)
            if (Same(typeWord, t.name)) type = &t;
        if (!type) return Fail("unknown declaration '" + typeWord + "'");
        Param param;
        param.type = type->type;
        if (!Identifier(&param.name) || !NameIsFree(param.name)) return false;
        if (Accept('[')) {
            float size;
            if (!Number(&size)) return false;
            // The size must be a whole number from 1 to 4096, so "2.5" and "0" are both refused.
            if (size < 1 || size > 4096 || size != static_cast<int>(size)) return Fail("bad array size");
            param.arraySize = static_cast<int>(size);
            if (!Expect(']')) return false;
        }
        // Arrays are allowed only for the float types.
        if ((param.type == ParamType::Texture || param.type == ParamType::Int) && param.arraySize)
            return Fail("only float parameters can be arrays");
        // For example, float4 w[8] gives 4 * 8 = 32 zeros, which any default then overwrites from
        // the start.
        size_t count = static_cast<size_t>(ComponentCount(param.type)) * (param.arraySize ? param.arraySize : 1);
        param.value.assign(count, 0.0f);
        if (Accept('=')) {
            if (param.type == ParamType::Texture) return Fail("a texture takes no value");
            if (!Value(&param.value)) return false;
        }
        if (!Expect(';')) return false;
        // The name is registered only once the whole declaration has parsed, mapped to the
        // parameter's position in params.
        m_values.emplace(param.name, static_cast<int>(m_out->params.size()));
        m_out->params.push_back(std::move(param));
        return true;
    }

    // number | { n, n, ... } | TYPE(n, n, ...); values beyond the
    // parameter's size are an error, missing ones stay 0.
    bool Value(std::vector<float>* value) {
        // filled is how many values have been written so far. add fails as soon as one more would
        // run past the parameter's size.
        size_t filled = 0;
        auto add = [&](float v) {
            if (filled >= value->size()) return Fail("too many values");
            (*value)[filled++] = v;
            return true;
        };
        char close = 0;
        if (Accept('{')) {
            close = '}';
        } else {
            SkipSpace();
            // A leading letter means either true/false or a constructor name. Any name is accepted
            // before '(', so float3(1, 2) given to a float4 fills 3 of its 4 values.
            if (m_p < m_end && (std::isalpha(static_cast<unsigned char>(*m_p)) || *m_p == '_')) {
                std::string word;
                if (!Identifier(&word)) return false;
                if (Same(word, "true") || Same(word, "false")) return add(Same(word, "true") ? 1.0f : 0.0f);
                if (!Expect('(')) return false;
                close = ')';
            }
        }
        if (!close) {
            float v;
            return Number(&v) && add(v);
        }
        // An empty list, such as "{}" or "float3()", leaves every value at 0.
        if (Accept(close)) return true;
        // For example, float3 x = {1, 2} yields 1, 2, 0.
        do {
            float v;
            if (!Number(&v) || !add(v)) return false;
        } while (Accept(','));
        return Expect(close);
    }

    bool SamplerDecl(bool cube) {
        Sampler sampler;
        sampler.cube = cube;
        if (!Identifier(&sampler.name) || !NameIsFree(sampler.name)) return false;
        std::string word;
        if (!Expect('=') || !Identifier(&word)) return false;
        if (!Same(word, "sampler_state")) return Fail("expected sampler_state");
        if (!Expect('{')) return false;
        std::string textureName;
        // Reads "State = value;" pairs up to the closing brace. The Texture name may be written in
        // angle brackets or bare, and a later Texture line replaces an earlier one.
        while (!Accept('}')) {
            std::string state, value;
            if (!Identifier(&state) || !Expect('=')) return false;
            if (Same(state, "Texture")) {
                bool angled = Accept('<');
                if (!Identifier(&textureName)) return false;
                if (angled && !Expect('>')) return false;
            } else {
                if (!Identifier(&value)) return false;
                if (!SamplerState(&sampler, state, value)) return false;
            }
            if (!Expect(';')) return false;
        }
        // The sampler_state block must end with "};".
        if (!Expect(';')) return false;
        if (textureName.empty()) return Fail("sampler '" + sampler.name + "' names no texture");
        auto texture = m_values.find(textureName);
        // The name must map to a parameter index, not a sampler's -1, and that parameter must be
        // of texture type.
        if (texture != m_values.end() && texture->second >= 0 &&
            m_out->params[static_cast<size_t>(texture->second)].type == ParamType::Texture)
            sampler.texture = texture->second;
        if (sampler.texture < 0) return Fail("'" + textureName + "' is not a texture");
        // -1 marks the name as a sampler, so it counts as taken but can never resolve as a
        // texture.
        m_values.emplace(sampler.name, -1);
        m_out->samplers.push_back(std::move(sampler));
        return true;
    }

    bool SamplerState(Sampler* s, const std::string& state, const std::string& value) {
        // Maps AddressU, AddressV and AddressW to axes 0, 1 and 2; any other state falls through
        // to the filters.
        int axis = Same(state, "AddressU") ? 0 : Same(state, "AddressV") ? 1 : Same(state, "AddressW") ? 2 : -1;
        if (axis >= 0) {
            if (Same(value, "WRAP"))
                s->address[axis] = Address::Wrap;
            else if (Same(value, "CLAMP"))
                s->address[axis] = Address::Clamp;
            else if (Same(value, "MIRROR"))
                s->address[axis] = Address::Mirror;
            else if (Same(value, "BORDER"))
                s->address[axis] = Address::Border;
            else
                return Fail("unknown address mode '" + value + "'");
            return true;
        }
        // States this sampler never sets keep the defaults of Sampler.
        Filter* filter = Same(state, "MinFilter")   ? &s->minFilter
                         : Same(state, "MagFilter") ? &s->magFilter
                         : Same(state, "MipFilter") ? &s->mipFilter
                                                    : nullptr;
        if (!filter) return Fail("unknown sampler state '" + state + "'");
        if (Same(value, "NONE"))
            *filter = Filter::None;
        else if (Same(value, "POINT"))
            *filter = Filter::Point;
        else if (Same(value, "LINEAR") || Same(value, "ANISOTROPIC"))
            *filter = Filter::Linear;
        else
            return Fail("unknown filter '" + value + "'");
        return true;
    }

    bool ShaderDecl(bool vertex) {
        Shader shader;
        shader.vertex = vertex;
        if (!Identifier(&shader.name)) return false;
        // The duplicate check and the kMaxShaders bound are both tested before the body is read.
        if (m_shaders.count(shader.name)) return Fail("shader '" + shader.name + "' is declared twice");
        if (m_out->shaders.size() >= kMaxShaders) return Fail("more than " + std::to_string(kMaxShaders) + " shaders");
        if (!Expect('{')) return false;
        if (!RawBlock(&shader.body, &shader.line)) return false;
        // A pass refers to a shader by its position in shaders.
        m_shaders.emplace(shader.name, static_cast<int>(m_out->shaders.size()));
        m_out->shaders.push_back(std::move(shader));
        return true;
    }

    bool CommonBlock() {
        if (!Expect('{')) return false;
        std::string body;
        int line;
        if (!RawBlock(&body, &line)) return false;
        // Checked after adding, against the total of all blocks so far.
        if (m_commonBytes += body.size(); m_commonBytes > kMaxCommonBytes)
            return Fail("the glsl blocks come to more than " + std::to_string(kMaxCommonBytes >> 10) + " KiB");
        // The #line directive gives each body the line numbering it has in the file, and every
        // body ends with a newline.
        m_out->common += "#line " + std::to_string(line) + "\n" + body + "\n";
        return true;
    }

    bool TechniqueDecl() {
        Technique technique;
        // The bound is checked before the technique's name is read.
        if (m_out->techniques.size() >= kMaxTechniques)
            return Fail("more than " + std::to_string(kMaxTechniques) + " techniques");
        if (!Identifier(&technique.name) || !Expect('{')) return false;
        while (!Accept('}')) {
            std::string word;
            if (!Identifier(&word)) return false;
            if (!Same(word, "pass")) return Fail("expected pass");
            // m_passes never resets, so passes in all techniques count toward kMaxPasses.
            if (++m_passes > kMaxPasses) return Fail("more than " + std::to_string(kMaxPasses) + " passes");
            Pass pass;
            if (!PassDecl(&pass)) return false;
            technique.passes.push_back(std::move(pass));
        }
        if (technique.passes.empty()) return Fail("technique '" + technique.name + "' has no pass");
        m_out->techniques.push_back(std::move(technique));
        return true;
    }

    bool PassDecl(Pass* pass) {
        if (!Identifier(&pass->name)) return false;
        // Annotations are read as "type name = number;" until '>'. The type word is either float
        // or int, and in both cases the value is stored as a float.
        if (Accept('<')) {
            while (!Accept('>')) {
                std::string type;
                Annotation a;
                if (!Identifier(&type)) return false;
                if (!Same(type, "float") && !Same(type, "int")) return Fail("annotations are float or int");
                if (!Identifier(&a.name) || !Expect('=') || !Number(&a.value) || !Expect(';')) return false;
                pass->annotations.push_back(std::move(a));
            }
        }
        if (!Expect('{')) return false;
        bool havePixel = false;
        while (!Accept('}')) {
            std::string state, value;
            if (!Identifier(&state) || !Expect('=')) return false;
            if (Same(state, "VertexShader") || Same(state, "PixelShader")) {
                bool vertex = Same(state, "VertexShader");
                if (!Identifier(&value)) return false;
                // The slot is reset to -1 first, so a later assignment replaces an earlier one,
                // and "null" leaves it at -1.
                int* slot = vertex ? &pass->vertexShader : &pass->pixelShader;
                *slot = -1;
                if (!Same(value, "null")) {
                    // The name must belong to a shader of the matching stage. m_shaders holds only
                    // the shaders parsed so far, so it must be declared above this pass.
                    auto shader = m_shaders.find(value);
                    if (shader != m_shaders.end() &&
                        m_out->shaders[static_cast<size_t>(shader->second)].vertex == vertex)
                        *slot = shader->second;
                    if (*slot < 0)
                        return Fail(std::string("no ") + (vertex ? "vertex" : "pixel") + " shader '" + value +
                                    "' is declared before this pass");
                }
                // Follows the last PixelShader assignment, so "PixelShader = null" written last
                // leaves the pass without one.
                if (!vertex) havePixel = *slot >= 0;
            } else {
                // Any other state is looked up by name in the render-state table. The table's
                // value kind decides which names StateValue accepts for it.
                const Gpu::RenderStateInfo* known = Gpu::FindRenderStateByName(state.c_str());
                if (!known) return Fail("unknown pass state '" + state + "'");
                uint32_t v;
                if (!StateValue(known->values, &v)) return false;
                // States are kept in the order written, and repeats are kept as well.
                pass->states.push_back({known->state, v});
            }
            if (!Expect(';')) return false;
        }
        if (!havePixel) return Fail("pass '" + pass->name + "' has no pixel shader");
        return true;
    }

    bool StateValue(Gpu::StateValueKind kind, uint32_t* out) {
        SkipSpace();
        // A leading digit means a number; anything else is read as a name of this state's values.
        if (m_p < m_end && (std::isdigit(static_cast<unsigned char>(*m_p)))) {
            float v;
            if (!Number(&v)) return false;
            // Checked against the range first: converting a float beyond
            // it to an integer is undefined.
            if (!(v >= 0.0f && v <= 4294967040.0f) || v != static_cast<float>(static_cast<uint32_t>(v)))
                return Fail("bad state value");
            *out = static_cast<uint32_t>(v);
            return true;
        }
        std::string word;
        if (!Identifier(&word)) return false;
        if (Gpu::RenderStateValueByName(kind, word.c_str(), out)) return true;
        return Fail("'" + word + "' is not a value of this state");
    }
};

}  // namespace

bool Parse(const char* text, size_t length, Description* out, std::string* error) {
    *out = Description{};
    // The size bound is applied before any byte is scanned.
    if (length > kMaxFileBytes) {
        if (error) *error = "the file is larger than " + std::to_string(kMaxFileBytes >> 10) + " KiB";
        return false;
    }
    // A file of another kind (a picture, random bytes) is said to be one in
    // a single line, rather than by whatever the grammar trips on first.
    int line = 1;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') ++line;
        const bool space = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        if (c < 0x20 && !space) {
            char what[96];
            std::snprintf(what, sizeof what, "line %d: not an effect file (byte %zu is 0x%02X, which no text holds)",
                          line, i, c);
            if (error) *error = what;
            return false;
        }
    }
    // Only reached for text that passed the scan above.
    Parser parser(text, length, out);
    return parser.Run(error);
}

}  // namespace Fx
