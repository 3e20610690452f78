/*
 * Exercises Fx::Parse from four angles: one well-formed effect source whose parameters, sampler,
 * GLSL blocks, shader and pass states are checked value by value; a table of faulty sources, each
 * compared with its exact "line N: ..." message; generated sources sitting right at each size or
 * count bound and one step past it; and bytes that no text holds. Each case parses into a fresh
 * Description. The local Parse helper takes the length from strlen, so the cases that carry zero
 * bytes call Fx::Parse with an explicit size instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/fx_parser.h"

namespace {

// When no error string is wanted, a local string is passed, so Fx::Parse always gets a non-null
// error pointer; strlen stops at the first NUL, so this helper cannot pass embedded zero bytes.
bool Parse(const char* text, Fx::Description* fx, std::string* error = nullptr) {
    std::string ignored;
    return Fx::Parse(text, std::strlen(text), fx, error ? error : &ignored);
}

}  // namespace

TEST(FxParser, ReadsParametersSamplersAndPasses) {
    const char* text = R"fx(
        float    g_a = 1.5;               // number
        float3   g_b = float3(-0.5, 0.25, 0.25f);
        vec2     g_c = { 1, 2 };
        float    g_w[4] = { 0.1, 0.2 };    // the rest stays 0
        int      g_n = 64;
        float4x4 g_m;
        texture  g_t;
        samplerCUBE s = sampler_state { texture = g_t; ADDRESSU = CLAMP; MipFilter = LINEAR; };
        glsl { /* } */ float Twice(float x) { return 2.0 * x; } }
        pixelshader P { void main() { o_Colour = vec4(Twice(g_a)); } // }
        }
        technique T {
            pass p0 < float fScaleX = 0.25; int n = 3; > {
                VertexShader = null; PixelShader = P;
                zenable = FALSE; CullMode = none; SrcBlend = INVSRCALPHA; AlphaFunc = GREATEREQUAL; AlphaRef = 1;
            }
        }
    )fx";
    Fx::Description fx;
    std::string error;
    ASSERT_TRUE(Parse(text, &fx, &error)) << error;
    // Seven parameters: g_a through g_m plus the texture g_t at index 6, which is the index the
    // sampler's texture field refers to below.
    ASSERT_EQ(fx.params.size(), 7u);
    EXPECT_EQ(fx.params[0].value, std::vector<float>({1.5f}));
    EXPECT_EQ(fx.params[1].value, std::vector<float>({-0.5f, 0.25f, 0.25f}));
    EXPECT_EQ(fx.params[2].type, Fx::ParamType::Float2);
    EXPECT_EQ(fx.params[2].value, std::vector<float>({1, 2}));
    // g_w declares four floats but initialises two, so the parsed value is padded with zeros to
    // the array length.
    EXPECT_EQ(fx.params[3].value, std::vector<float>({0.1f, 0.2f, 0, 0}));
    EXPECT_EQ(fx.params[4].value, std::vector<float>({64}));
    // A float4x4 with no initialiser still gets all 16 values.
    EXPECT_EQ(fx.params[5].value.size(), 16u);
    ASSERT_EQ(fx.samplers.size(), 1u);
    EXPECT_TRUE(fx.samplers[0].cube);
    EXPECT_EQ(fx.samplers[0].texture, 6);
    EXPECT_EQ(fx.samplers[0].address[0], Fx::Address::Clamp);
    // Only ADDRESSU is set in the sampler_state, so the second address keeps its default, Wrap.
    EXPECT_EQ(fx.samplers[0].address[1], Fx::Address::Wrap);
    EXPECT_EQ(fx.samplers[0].mipFilter, Fx::Filter::Linear);
    // Braces inside comments do not end a GLSL block; each block keeps its line.
    EXPECT_NE(fx.common.find("#line 10\n"), std::string::npos);
    ASSERT_EQ(fx.shaders.size(), 1u);
    EXPECT_EQ(fx.shaders[0].line, 11);
    EXPECT_NE(fx.shaders[0].body.find("Twice(g_a)"), std::string::npos);
    const Fx::Pass& pass = fx.techniques.at(0).passes.at(0);
    // "VertexShader = null" is stored as -1, while PixelShader = P resolves to index 0 in
    // fx.shaders.
    EXPECT_EQ(pass.vertexShader, -1);
    EXPECT_EQ(pass.pixelShader, 0);
    ASSERT_EQ(pass.annotations.size(), 2u);
    EXPECT_EQ(pass.annotations[0].value, 0.25f);
    // Direct3D 9 numbers: ZENABLE 7 false, CULLMODE 22 none (1), SRCBLEND 19
    // INVSRCALPHA (6), ALPHAFUNC 25 GREATEREQUAL (7), ALPHAREF 24.
    const Fx::PassState expected[] = {{7, 0}, {22, 1}, {19, 6}, {25, 7}, {24, 1}};
    // States are kept in source order as numeric state and value pairs, so the expected table must
    // follow the order in which they were written.
    ASSERT_EQ(pass.states.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(pass.states[i].state, expected[i].state);
        EXPECT_EQ(pass.states[i].value, expected[i].value);
    }
}

// Each source triggers exactly one error, and the whole message is compared, so any change of
// wording must be made here too.
TEST(FxParser, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"float a = {1, 2};", "line 1: too many values"},
        {"float a;\nfloat a;", "line 2: 'a' is declared twice"},
        {"texture t;\nsampler s = sampler_state { Texture = u; };", "line 2: 'u' is not a texture"},
        {"int n[4];", "line 1: only float parameters can be arrays"},
        {"pixelshader P { void main() {} }\ntechnique T { pass p { PixelShader = P;\n ZEnable = SRCALPHA; } }",
         "line 3: 'SRCALPHA' is not a value of this state"},
        {"pixelshader P { void main() {} }\ntechnique T { pass p { PixelShader = P; Fog = 1; } }",
         "line 2: unknown pass state 'Fog'"},
        {"vertexshader V { void main() {} }\ntechnique T { pass p { VertexShader = V; } }",
         "line 2: pass 'p' has no pixel shader"},
        {"float2 g;", "line 1: the file has no technique"},
        // Numbers beyond what their field holds.
        {"pixelshader P { void main() {} }\ntechnique T { pass p { PixelShader = P; AlphaRef = 1e20; } }",
         "line 2: bad state value"},
        {"pixelshader P { void main() {} }\ntechnique T { pass p { PixelShader = P; AlphaRef = 4294967296; } }",
         "line 2: bad state value"},
        {"float a[1e30];", "line 1: bad array size"},
        {"float a = 1e999;", "line 1: a number out of range"},
    };
    // A fresh Description for each case keeps declarations from an earlier case from leaking into
    // the next, which matters for the "declared twice" case.
    for (const Case& c : cases) {
        Fx::Description fx;
        std::string error;
        EXPECT_FALSE(Parse(c.text, &fx, &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

// A file is refused at once, with the bound it breaks, when it is larger or
// declares more than the bounds; a file right at every bound is read.
TEST(FxParser, BoundsOnSizeAndCountsRefuseAFileInOneLine) {
    // Every generated pass names P0, so each generated source must include at least shaders(1).
    const std::string pass = "pass p { VertexShader = null; PixelShader = P0; }";
    auto shaders = [](size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += "pixelshader P" + std::to_string(i) + " { void main() {} }\n";
        return text;
    };
    auto params = [](size_t n) {
        std::string text = "texture t;\n";
        // The loop runs from 1 while i + 1 < n, so together with the texture and the sampler there
        // are n declarations in all: for n = 4 that gives t, g_1, g_2 and s.
        for (size_t i = 1; i + 1 < n; ++i) text += "float4 g_" + std::to_string(i) + ";\n";
        return text + "sampler s = sampler_state { Texture = <t>; };\n";  // samplers count too
    };
    auto techniques = [&](size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += "technique T" + std::to_string(i) + " { " + pass + " }\n";
        return text;
    };
    auto passes = [&](size_t n) {
        std::string text = "technique T {";
        for (size_t i = 0; i < n; ++i) text += " " + pass;
        return text + " }\n";
    };
    // The bytes are split between two blocks, for example 5 as 2 and 3 spaces, so the bound is
    // tested on their sum rather than on either block.
    auto glsl = [&](size_t bytes) {  // two blocks: they count together
        return "glsl {" + std::string(bytes / 2, ' ') + "}\nglsl {" + std::string(bytes - bytes / 2, ' ') + "}\n" +
               shaders(1) + techniques(1);
    };
    auto sized = [&](size_t bytes) {
        std::string text = shaders(1) + techniques(1);
        // bytes must be at least the length of the shader and technique text; the padding is
        // spaces, which bring the file to exactly that size.
        return text + std::string(bytes - text.size(), ' ');
    };
    const struct {
        const char* what;
        std::string atBound, beyond;
        const char* message;  // for the one beyond
    } cases[] = {
        {"size", sized(Fx::kMaxFileBytes), sized(Fx::kMaxFileBytes + 1), "the file is larger than 32 KiB"},
        {"glsl blocks", glsl(Fx::kMaxCommonBytes), glsl(Fx::kMaxCommonBytes + 1),
         "the glsl blocks come to more than 8 KiB"},
        {"parameters", params(Fx::kMaxParams) + shaders(1) + techniques(1),
         params(Fx::kMaxParams + 1) + shaders(1) + techniques(1), "more than 256 parameters and samplers"},
        {"shaders", shaders(Fx::kMaxShaders) + techniques(1), shaders(Fx::kMaxShaders + 1) + techniques(1),
         "more than 32 shaders"},
        {"techniques", shaders(1) + techniques(Fx::kMaxTechniques), shaders(1) + techniques(Fx::kMaxTechniques + 1),
         "more than 16 techniques"},
        {"passes in one technique", shaders(1) + passes(Fx::kMaxPasses), shaders(1) + passes(Fx::kMaxPasses + 1),
         "more than 16 passes"},
        {"passes in all", shaders(1) + techniques(Fx::kMaxPasses / 2) + passes(Fx::kMaxPasses / 2),
         shaders(1) + techniques(Fx::kMaxPasses / 2) + passes(Fx::kMaxPasses / 2 + 1), "more than 16 passes"},
    };
    // In the "passes in all" case, half the bound goes into separate techniques and half into one
    // technique (8 + 8 = 16 is read, 8 + 9 is refused), so the pass bound covers the whole file
    // and not only each technique.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fx::Description fx;
        std::string error;
        EXPECT_TRUE(Fx::Parse(c.atBound.data(), c.atBound.size(), &fx, &error)) << error;
        EXPECT_FALSE(Fx::Parse(c.beyond.data(), c.beyond.size(), &fx, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Every bound error must fit on one line, even when the source is large.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// A file of another kind renamed .fx is said to be one, in one line: a real
// PNG (libvorbis-dev ships it), and bytes no text holds after lines of text.
TEST(FxParser, AFileOfAnotherKindIsSaidToBeOne) {
    // If the PNG is absent, the stream reads nothing and the size assertion in the loop fails with
    // "no such file".
    std::ifstream png("/usr/share/doc/libvorbis-dev/html/stream.png", std::ios::binary);
    std::stringstream pngBytes;
    pngBytes << png.rdbuf();
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"a PNG", pngBytes.str(), "line 2: not an effect file (byte 6 is 0x1A, which no text holds)"},
        {"text, then a zero byte", std::string("float a;\n// fine\n\0", 18),
         "line 3: not an effect file (byte 17 is 0x00, which no text holds)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.bytes.size(), 8u) << "no such file";
        Fx::Description fx;
        std::string error;
        // Fx::Parse is called with the explicit size, so embedded zero bytes reach the parser.
        EXPECT_FALSE(Fx::Parse(c.bytes.data(), c.bytes.size(), &fx, &error));
        EXPECT_EQ(error, c.message);
    }
}
