// Compiling effect files of the largest shapes the parser accepts, each
// right at one of its bounds (platform/fx_parser.h): every accepted file
// must compile in well under a second, also with llvmpipe. `bytes` is the
// file's size; the time per iteration is one parse and compile. Mesa's
// shader cache would make every run after the first a cache hit, so run it
// with MESA_SHADER_CACHE_DISABLE=true (the README gives the command and the
// figures). EffectParse shows the parse linear in the declarations.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/fx_parser.h"
#include "platform/gpu.h"
#include "tests/gpu_fixture.h"

namespace {

const char kPass[] = "pass p { VertexShader = null; PixelShader = P0; }";

// A shader body of some real work, so that the compiler has code to lower.
std::string PixelShader(int i, const std::string& extra = "") {
    return "pixelshader P" + std::to_string(i) +
           " { void main() { vec4 c = vec4(g_p0, 0.0, 0.0, 1.0);"
           " for (int k = 0; k < 4; ++k) c.g += sin(c.r * float(k));" +
           extra + " o_Colour = c; } }\n";
}

// Shapes, each at a bound: 0 parameters, 1 shaders, 2 passes, 3 one large
// shader body, 4 every parameter and the largest glsl block before every
// shader of every pass, each with a vertex stage of its own (the most
// compiling and linking a file can ask for).
std::string Shape(int shape) {
    std::string text = "float g_p0 = 0.5;\n";
    switch (shape) {
    case 0:
        for (size_t i = 1; i < Fx::kMaxParams; ++i) text += "float4 g_p" + std::to_string(i) + ";\n";
        text += PixelShader(0) + "technique T { " + kPass + " }\n";
        break;
    case 1:
        for (size_t i = 0; i < Fx::kMaxShaders; ++i) text += PixelShader(static_cast<int>(i));
        text += "technique T { " + std::string(kPass) + " }\n";
        break;
    case 2:
        for (size_t i = 0; i < Fx::kMaxPasses; ++i) {
            text += PixelShader(static_cast<int>(i));
            text += "technique T" + std::to_string(i) + " { pass p { VertexShader = null; PixelShader = P" +
                    std::to_string(i) + "; } }\n";
        }
        break;
    case 3: {
        std::string extra;
        for (int i = 0; extra.size() < Fx::kMaxFileBytes - 1024; ++i)
            extra += " c.b += cos(c.g * " + std::to_string(i) + ".0);";
        text += PixelShader(0, extra) + "technique T { " + kPass + " }\n";
        break;
    }
    case 4: {
        for (size_t i = 1; i < Fx::kMaxParams; ++i) text += "float4 g_p" + std::to_string(i) + ";\n";
        std::string block = "glsl {";
        for (int i = 0; block.size() < Fx::kMaxCommonBytes - 64; ++i)
            block += " float F" + std::to_string(i) + "(float x) { return x * " + std::to_string(i) + ".0; }";
        text += block + " }\n";
        // Half the shaders vertex stages: every pass links four programs.
        for (size_t i = 0; i < Fx::kMaxShaders / 2; ++i)
            text += "vertexshader V" + std::to_string(i) +
                    " { void main() { gl_Position = in_Position; v_TexCoord0 = in_TexCoord0; } }\n" +
                    PixelShader(static_cast<int>(i));
        for (size_t i = 0; i < Fx::kMaxPasses; ++i)
            text += "technique T" + std::to_string(i) + " { pass p { VertexShader = V" + std::to_string(i) +
                    "; PixelShader = P" + std::to_string(i) + "; } }\n";
        break;
    }
    }
    return text;
}

void EffectCompile(benchmark::State& state) {
    if (!GpuFixture::Start(64, 36, 1)) return state.SkipWithError("no device");
    const std::string text = Shape(static_cast<int>(state.range(0)));
    if (text.size() > Fx::kMaxFileBytes) return state.SkipWithError("the shape is beyond the size bound");
    for (auto _ : state) {
        std::string error;
        Gpu::Effect* effect = Gpu::CompileEffect(text.data(), text.size(), "bench", &error);
        if (!effect) return state.SkipWithError(error.c_str());
        Gpu::ReleaseEffect(effect);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(EffectCompile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(2);

void EffectParse(benchmark::State& state) {
    const std::string text = Shape(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Fx::Description fx;
        std::string error;
        if (!Fx::Parse(text.data(), text.size(), &fx, &error)) return state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(fx);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(EffectParse)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
