// --data: assets from a folder in place of the embedded copies, and effect
// files reloaded while the show runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "assets/asset_source.h"
#include "assets/catalogue.h"
#include "assets/cube_texture.h"
#include "assets/effect_reload.h"
#include "assets/mesh.h"
#include "assets/music.h"
#include "assets/prefetch.h"
#include "assets/resource_ids.h"
#include "assets/resources.h"
#include "assets/texture.h"
#include "assets/texture_decoding.h"
#include "effects/loading.h"
#include "platform/fx_parser.h"
#include "platform/gpu.h"
#include "render/graphics_device.h"
#include "render/renderer_2d.h"
#include "tests/allocation_counter.h"
#include "tests/effect_frame.h"
#include "tests/gpu_fixture.h"
#include "timeline/effect.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own per test, made the asset folder (or not) by the test.
class AssetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GpuFixture::Start(64, 36, 1));
        dir = fs::temp_directory_path() / ("lumivane_data_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Data" / "Shaders");
        fs::create_directories(dir / "Data" / "Textures");
        fs::create_directories(dir / "Data" / "meshs");
        fs::create_directories(dir / "Data" / "Music");
    }
    void TearDown() override {
        SetAssetFolder("");
        fs::remove_all(dir);
    }

    // Writes a file of the folder; every version gets a modification time of
    // its own, a second apart, so that no file system's clock hides a change.
    void Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++versions));
    }

    fs::path dir;
    int versions = 0;
};

std::string EmbeddedBytes(int id) {
    AssetBytes bytes;
    if (!OpenAsset(id, "RCDATA", "texture", &bytes)) return "";
    return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}

// Lines written to stderr by `load`.
template <typename Load>
std::string Stderr(Load load) {
    testing::internal::CaptureStderr();
    load();
    return testing::internal::GetCapturedStderr();
}

// An effect whose one pass paints (g_fLevel, g_fSet, 0): the first a
// default of the file, the second a value the show sets.
std::string LevelEffect(const char* level, const char* extra = "") {
    return std::string("float g_fLevel = ") + level +
           ";\n"
           "float g_fSet = 0.0;\n"
           "pixelshader PS { void main() { o_Colour = vec4(g_fLevel, g_fSet, 0.0, 1.0); " +
           extra +
           "} }\n"
           "technique PostProcess { pass p0 { VertexShader = null; PixelShader = PS; } }\n";
}

// The colour the effect paints, read from the middle of the back buffer.
uint32_t Paint(Gpu::Effect* effect) {
    GraphicsDevice::Clear(0xFF000000);
    Gpu::SetRenderState(Gpu::kRsZEnable, 0);
    Gpu::SetRenderState(Gpu::kRsCullMode, Gpu::kCullNone);
    Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 0);
    effect->SetTechnique("PostProcess");
    const Vector2 position(0, 0), size(64, 36);
    Renderer2D::DrawEffectQuad(effect, &position, &size, 0xFFFFFFFF);
    return GpuFixture::ReadBackBuffer().At(32, 18) & 0x00FFFFFF;
}

const char kRgbSplitFile[] = "Data/Shaders/RGBSplit.fx";

// Runs `load` on this thread (it may need the GPU) under a watchdog: should
// it still run after 20 s, a read blocked on a named pipe of `dir` is what
// holds it, so a writer opens and closes every pipe there until it returns,
// which ends such a read. False when that was needed: the case then fails
// instead of hanging the suite.
template <typename Load>
bool ReturnsInTime(const fs::path& dir, Load load) {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false, freed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
        freed = true;
        while (!done) {
            lock.unlock();
            std::error_code ec;
            for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
                 !ec && it != end; it.increment(ec)) {
                if (!it->is_fifo(ec)) continue;
                int fd = open(it->path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) close(fd);
            }
            lock.lock();
            cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
        }
    });
    load();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    return !freed;
}

}  // namespace

TEST_F(AssetFolderTest, AFileOfTheAssetsNameTakesThePlaceOfTheEmbeddedCopy) {
    // The loading pip (32 x 32) as the grid (512 x 512).
    Write("Data/Textures/grid.png", EmbeddedBytes(kTexLoadingPip));
    std::unique_ptr<Texture> embedded(Texture::FromResource(kTexGrid));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->width, 512u) << "no folder: the file is not read";
    SetAssetFolder(dir.string());
    std::unique_ptr<Texture> fromFile(Texture::FromResource(kTexGrid));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->width, 32u);
    // A folder standing where the file would be is no file: said, and the embedded copy.
    fs::create_directories(dir / "Data/Textures/meta_font.png");
    std::unique_ptr<Texture> font(Texture::FromResource(kTexMetaFont));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->width, 512u);
    for (Texture* t : {embedded.get(), fromFile.get(), font.get()}) t->Release();
}

// A broken file in the folder is a missing asset, said in one line that
// names the file; nothing falls back to the embedded copy, nothing crashes.
TEST_F(AssetFolderTest, AFileThatDoesNotLoadMakesItsAssetMissingWithOneLine) {
    SetAssetFolder(dir.string());
    Music::Init(true);
    const std::string png = EmbeddedBytes(kTexLoadingPip);
    const struct {
        const char* file;
        std::string bytes;
        bool (*load)();
    } cases[] = {
        {"Data/Textures/grid.png", "not a picture", [] { return Texture::FromResource(kTexGrid) != nullptr; }},
        {"Data/Textures/grid.png", "", [] { return Texture::FromResource(kTexGrid) != nullptr; }},
        {"Data/Textures/grid.png", png.substr(0, png.size() / 2),
         [] { return Texture::FromResource(kTexGrid) != nullptr; }},
        {"Data/Textures/cubemap.dds", png, [] { return CubeTexture::FromResource(kCubeStudio) != nullptr; }},
        {"Data/meshs/t2_head.x", "xof 0303txt 0032\nMesh {", [] { return Mesh::FromResource(kMeshHead) != nullptr; }},
        {"Data/meshs/t2_hand.x", png, [] { return Mesh::FromResource(kMeshHand) != nullptr; }},
        {"Data/Music/lumivane.ogg", "OggS but not really", [] { return Music::Load(kMusicSoundtrack) != nullptr; }},
        {"Data/Shaders/Scene.fx", "technique {",
         [] {
             Gpu::Effect* effect = nullptr;
             EffectFiles::Load(&effect, kFxScene, "Data\\Shaders\\Scene.fx");
             EffectFiles::Forget(&effect);
             return effect != nullptr;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ", " << c.bytes.size() << " bytes");
        Write(c.file, c.bytes);
        bool loaded = true;
        const std::string err = Stderr([&] { loaded = c.load(); });
        EXPECT_FALSE(loaded);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find((dir / c.file).string()), std::string::npos) << err;
        fs::remove(dir / c.file);
    }
    Music::Shutdown();
}

// A file of the asset's name that cannot be read (not a regular file, too
// large for its kind, or a path that cannot be looked at) is said in one
// line naming it and why, and the built-in asset is used; none of them may
// block, whatever the kind.
TEST_F(AssetFolderTest, AFileThatCannotBeReadIsSaidAndTheBuiltInAssetIsUsed) {
    SetAssetFolder(dir.string());
    Music::Init(true);
    Image embeddedGrid;
    ASSERT_TRUE(DecodeTextureResource(kTexGrid, &embeddedGrid));
    auto fifo = [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); };
    const struct {
        const char* what;
        const char* file;  // the asset's file, as the line names it
        std::function<void(const fs::path& dir)> make;
        const char* why;          // in the line
        bool (*builtIn)();        // loads the asset; true when it is the built-in one
        bool unlessRoot = false;  // root searches any folder
    } cases[] = {
        {"a named pipe as a texture", "Data/Textures/grid.png",
         [&](const fs::path& d) { fifo(d / "Data/Textures/grid.png"); }, "not a regular file",
         [] {
             Image image;
             return DecodeTextureResource(kTexGrid, &image) && image.width == 512;
         }},
        {"a named pipe as the cube map", "Data/Textures/cubemap.dds",
         [&](const fs::path& d) { fifo(d / "Data/Textures/cubemap.dds"); }, "not a regular file",
         [] {
             CubeImage image;
             return DecodeCubeResource(kCubeStudio, &image);
         }},
        {"a named pipe as a mesh", "Data/meshs/head_cylinder.x",
         [&](const fs::path& d) { fifo(d / "Data/meshs/head_cylinder.x"); }, "not a regular file",
         [] {
             std::unique_ptr<Mesh> mesh(Mesh::DecodeResource(kMeshCylinder));
             return mesh != nullptr;
         }},
        {"a named pipe as the music", "Data/Music/lumivane.ogg",
         [&](const fs::path& d) { fifo(d / "Data/Music/lumivane.ogg"); }, "not a regular file",
         [] {
             CAudio::CHandle* song = Music::Load(kMusicSoundtrack);
             const bool loaded = song != nullptr;
             Music::Free(song);
             return loaded;
         }},
        {"a named pipe as an effect", "Data/Shaders/RGBSplit.fx",
         [&](const fs::path& d) { fifo(d / "Data/Shaders/RGBSplit.fx"); }, "not a regular file",
         [] {
             Gpu::Effect* effect = nullptr;
             EffectFiles::Load(&effect, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx");
             EffectFiles::Forget(&effect);
             const bool builtIn = effect && effect->HasParameter("g_fScale");
             Gpu::ReleaseEffect(effect);
             return builtIn;
         }},
        {"a link to a character device", "Data/Textures/grid.png",
         [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "Data/Textures/grid.png"); }, "not a regular file",
         [] {
             Image image;
             return DecodeTextureResource(kTexGrid, &image) && image.width == 512;
         }},
        {"a folder", "Data/Textures/grid.png",
         [](const fs::path& d) { fs::create_directories(d / "Data/Textures/grid.png"); }, "it is a directory",
         [] {
             Image image;
             return DecodeTextureResource(kTexGrid, &image) && image.width == 512;
         }},
        {"an effect file beyond the effect files' size", "Data/Shaders/RGBSplit.fx",
         [](const fs::path& d) {
             std::ofstream(d / "Data/Shaders/RGBSplit.fx") << LevelEffect("0.5") << std::string(Fx::kMaxFileBytes, ' ');
         },
         "larger than 32 KiB",
         [] {
             Gpu::Effect* effect = nullptr;
             EffectFiles::Load(&effect, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx");
             EffectFiles::Forget(&effect);
             const bool builtIn = effect && effect->HasParameter("g_fScale");
             Gpu::ReleaseEffect(effect);
             return builtIn;
         }},
        {"a link loop", "Data/Textures/grid.png",
         [](const fs::path& d) { fs::create_symlink("grid.png", d / "Data/Textures/grid.png"); },
         "Too many levels of symbolic links",
         [] {
             Image image;
             return DecodeTextureResource(kTexGrid, &image) && image.width == 512;
         }},
        {"a file where the folder Textures would be", "Data/Textures/grid.png",
         [](const fs::path& d) {
             fs::remove_all(d / "Data/Textures");
             std::ofstream(d / "Data/Textures") << "a file";
         },
         "Not a directory",
         [] {
             Image image;
             return DecodeTextureResource(kTexGrid, &image) && image.width == 512;
         }},
        {"a folder without search permission", "Data/Textures/grid.png",
         [](const fs::path& d) {
             std::ofstream(d / "Data/Textures/grid.png") << "never read";
             fs::permissions(d / "Data/Textures", fs::perms::owner_read);
         },
         "Permission denied",
         [] {
             Image image;
             return DecodeTextureResource(kTexGrid, &image) && image.width == 512;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unlessRoot && geteuid() == 0) continue;
        c.make(dir);
        bool builtIn = false;
        std::string err;
        EXPECT_TRUE(ReturnsInTime(dir, [&] { err = Stderr([&] { builtIn = c.builtIn(); }); }))
            << "blocked on a named pipe";
        EXPECT_TRUE(builtIn);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find((dir / c.file).string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_NE(err.find("the built-in copy is used"), std::string::npos) << err;
        fs::permissions(dir / "Data", fs::perms::owner_all, fs::perm_options::add);
        if (fs::is_directory(dir / "Data/Textures"))
            fs::permissions(dir / "Data/Textures", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        for (const char* sub : {"Shaders", "Textures", "meshs", "Music"}) fs::create_directories(dir / "Data" / sub);
    }
    Music::Shutdown();
}

// The whole program, captured with a folder in which every asset is a named
// pipe: it must neither wait for a writer nor lose a frame, and draws what
// it draws without the folder. Run as a child under a timeout, so that a
// regression fails instead of hanging the suite.
TEST_F(AssetFolderTest, ACaptureFromAFolderOfNamedPipesDrawsTheBuiltInAssets) {
    for (const EmbeddedResource* r = kEmbeddedResources; r->id != 0; ++r) {
        std::string name = r->name;
        std::replace(name.begin(), name.end(), '\\', '/');
        fs::create_directories((dir / name).parent_path());
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0) << name;
    }
    for (const char* text : {"laser.txt", "scroller.txt"})
        fs::copy_file(fs::path(LUMIVANE_SOURCE_DIR) / text, dir / text);
    auto run = [&](const std::string& args) {
        const std::string cmd = "cd '" + dir.string() +
                                "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -s KILL 300 '" +
                                std::string(LUMIVANE_EXE) + "' --size 64x36 --fps 10 --from 88 --to 88.2 " + args +
                                " 2>stderr.txt >/dev/null";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "stderr.txt");
        std::stringstream err;
        err << in.rdbuf();
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str());
    };
    const auto [code, err] = run("--capture out --data .");
    ASSERT_EQ(code, 0) << "137 is the timeout's kill\n" << err;
    std::istringstream lines(err);
    int said = 0;
    for (std::string line; std::getline(lines, line); ++said)
        EXPECT_NE(line.find("it is not a regular file; the built-in copy is used"), std::string::npos) << line;
    EXPECT_GT(said, 0);
    const auto [referenceCode, referenceErr] = run("--capture reference");
    ASSERT_EQ(referenceCode, 0) << referenceErr;
    std::vector<std::string> frames, reference;
    for (const auto& [folder, list] : {std::pair{"out", &frames}, std::pair{"reference", &reference}})
        for (const auto& entry : fs::directory_iterator(dir / folder))
            if (entry.path().extension() == ".png") list->push_back(entry.path().filename().string());
    std::sort(frames.begin(), frames.end());
    std::sort(reference.begin(), reference.end());
    ASSERT_EQ(frames, reference);
    ASSERT_FALSE(frames.empty());
    auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    for (const std::string& frame : frames)
        EXPECT_TRUE(bytes(dir / "out" / frame) == bytes(dir / "reference" / frame)) << frame;
}

// The loading screen's own pictures are also the catalogue's: broken (here
// one corrupt, one unreadable), each is said once over the whole loading,
// with the prefetcher (as when playing) and without it.
TEST_F(AssetFolderTest, TheLoadingScreensBrokenPicturesAreSaidOnce) {
    SetAssetFolder(dir.string());
    Write("Data/Textures/tavorin_t3loader.png", EmbeddedBytes(kTexLoadingPip).substr(0, 100));
    fs::create_directories(dir / "Data/Textures/loading_pip.png");
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch ? "prefetching" : "one asset a frame");
        ReleaseCatalogue();
        if (prefetch) AssetPrefetch::Start(false);
        ShowState show;
        CLoading* loading = nullptr;
        const std::string err = Stderr([&] {
            loading = static_cast<CLoading*>(show.effects.Start(kLoading, 0, 3.4028235e38f, show));
            for (int frame = 0; frame < 100000 && !loading->finished; ++frame) {
                loading->Update(FrameOf(0.0f), show);
                if (prefetch) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EXPECT_TRUE(loading->finished);
        EXPECT_EQ(loading->background, nullptr);
        EXPECT_NE(loading->pip, nullptr) << "the built-in pip";
        EXPECT_EQ(GetTexture(kTexLoadingPip), loading->pip);
        auto times = [&](const char* file) {
            size_t n = 0;
            for (size_t at = err.find(file); at != std::string::npos; at = err.find(file, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(times("tavorin_t3loader.png"), 1u) << err;
        EXPECT_EQ(times("loading_pip.png"), 1u) << err;
    }
    ReleaseCatalogue();
}

// Reloading swaps the new contents in behind the handle the effects keep:
// an edited default shows, a value the show set stays, a file that does not
// compile leaves the last good version running and says why in one line
// until it is fixed, and a removed file brings the embedded copy back.
TEST_F(AssetFolderTest, AChangedEffectFileIsReloadedBehindTheSameHandle) {
    SetAssetFolder(dir.string());
    Write(kRgbSplitFile, LevelEffect("0.25"));
    Gpu::Effect* effect = nullptr;
    EffectFiles::Load(&effect, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx");
    ASSERT_NE(effect, nullptr);
    Gpu::Effect* const handle = effect;
    effect->SetFloat("g_fSet", 0.5f);
    EXPECT_EQ(Paint(effect), 0x408000u);  // (0.25, 0.5, 0) in 0xRRGGBB
    EXPECT_FALSE(EffectFiles::ReloadChangedNow()) << "nothing changed yet";

    Write(kRgbSplitFile, LevelEffect("0.75"));
    std::string err = Stderr([] { EXPECT_TRUE(EffectFiles::ReloadChangedNow()); });
    EXPECT_EQ(effect, handle);
    EXPECT_EQ(Paint(effect), 0xBF8000u);
    EXPECT_NE(err.find("reloaded"), std::string::npos) << err;
    EXPECT_EQ(EffectFiles::Error(), nullptr);

    Write(kRgbSplitFile, LevelEffect("0.1", "undeclared_name;"));
    err = Stderr([] { EXPECT_FALSE(EffectFiles::ReloadChangedNow()); });
    EXPECT_EQ(effect, handle);
    EXPECT_EQ(Paint(effect), 0xBF8000u) << "the last good version runs on";
    ASSERT_NE(EffectFiles::Error(), nullptr);
    const std::string error = EffectFiles::Error();
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_NE(error.find((dir / kRgbSplitFile).string()), std::string::npos) << error;
    EXPECT_NE(error.find("undeclared_name"), std::string::npos) << error;
    EXPECT_EQ(err, "lumivane: " + error + "\n");
    // Still broken on the next look (unchanged): still said, not said again.
    err = Stderr([] { EXPECT_FALSE(EffectFiles::ReloadChangedNow()); });
    EXPECT_EQ(err, "");
    EXPECT_NE(EffectFiles::Error(), nullptr);

    Write(kRgbSplitFile, LevelEffect("1.0"));
    EXPECT_TRUE(EffectFiles::ReloadChangedNow());
    EXPECT_EQ(EffectFiles::Error(), nullptr);
    EXPECT_EQ(Paint(effect), 0xFF8000u);

    // Looking at unchanged files, as every frame does, allocates nothing.
    AllocationCounter::Start();
    EffectFiles::ReloadChangedNow();
    EffectFiles::ReloadChanged();
    EXPECT_EQ(AllocationCounter::Stop(), 0);

    fs::remove(dir / kRgbSplitFile);
    EXPECT_TRUE(EffectFiles::ReloadChangedNow());
    EXPECT_EQ(effect, handle);
    EXPECT_FALSE(effect->HasParameter("g_fLevel"));
    EXPECT_TRUE(effect->HasParameter("g_fScale"));  // the embedded colour split's

    EffectFiles::Forget(&effect);
    Gpu::ReleaseEffect(effect);
}

// An effect file swapped for one that cannot be read, here a named pipe,
// brings the built-in effect back at once, and the fault stays on screen
// until the file is readable again.
TEST_F(AssetFolderTest, AnEffectFileSwappedForAPipeGivesTheBuiltInOneAndStaysAnError) {
    SetAssetFolder(dir.string());
    Write(kRgbSplitFile, LevelEffect("0.25"));
    Gpu::Effect* effect = nullptr;
    EffectFiles::Load(&effect, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx");
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->HasParameter("g_fLevel"));

    fs::remove(dir / kRgbSplitFile);
    ASSERT_EQ(mkfifo((dir / kRgbSplitFile).c_str(), 0600), 0);
    std::string err;
    EXPECT_TRUE(ReturnsInTime(dir, [&] { err = Stderr([] { EffectFiles::ReloadChangedNow(); }); }))
        << "blocked on a named pipe";
    EXPECT_TRUE(effect->HasParameter("g_fScale")) << "the built-in colour split";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_NE(EffectFiles::Error(), nullptr);
    const std::string error = EffectFiles::Error();
    EXPECT_NE(error.find((dir / kRgbSplitFile).string()), std::string::npos) << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    fs::remove(dir / kRgbSplitFile);
    Write(kRgbSplitFile, LevelEffect("0.5"));
    EXPECT_TRUE(EffectFiles::ReloadChangedNow());
    EXPECT_EQ(EffectFiles::Error(), nullptr);
    EXPECT_EQ(Paint(effect), 0x800000u);
    EffectFiles::Forget(&effect);
    Gpu::ReleaseEffect(effect);
}

// The colour split is loaded into two slots (the catalogue's, and the
// show's own copy): a fault of its file is still said once, be it a file of
// another kind (a real PNG, libvorbis-dev ships it) or one that cannot be
// read, and both slots get what the file gives.
TEST_F(AssetFolderTest, AnEffectFileLoadedIntoTwoSlotsSaysItsFaultOnce) {
    SetAssetFolder(dir.string());
    const struct {
        const char* what;
        std::function<void(const fs::path& file)> make;
        const char* why;
        bool builtIn;  // both slots get the built-in effect; else none
    } cases[] = {
        {"a PNG", [](const fs::path& f) { fs::copy_file("/usr/share/doc/libvorbis-dev/html/stream.png", f); },
         "not an effect file", false},
        {"a named pipe", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, "not a regular file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(dir / kRgbSplitFile);
        Gpu::Effect* slots[2] = {nullptr, nullptr};
        std::string err;
        EXPECT_TRUE(ReturnsInTime(dir, [&] {
            err = Stderr([&] {
                for (Gpu::Effect*& slot : slots) EffectFiles::Load(&slot, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx");
            });
        }));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        ASSERT_NE(EffectFiles::Error(), nullptr);
        for (Gpu::Effect*& slot : slots) {
            EXPECT_EQ(slot != nullptr, c.builtIn);
            EffectFiles::Forget(&slot);
            Gpu::ReleaseEffect(slot);
        }
        fs::remove(dir / kRgbSplitFile);
    }
}

// A file that did not compile when the show started is null in the
// catalogue and on screen as an error; once it compiles, the slot has it.
TEST_F(AssetFolderTest, AnEffectThatFailedAtStartArrivesOnceItCompiles) {
    SetAssetFolder(dir.string());
    Write(kRgbSplitFile, "technique {");
    Gpu::Effect* effect = nullptr;
    const std::string err = Stderr([&] { EffectFiles::Load(&effect, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx"); });
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(EffectFiles::Error(), nullptr);
    Write(kRgbSplitFile, LevelEffect("0.5"));
    EXPECT_TRUE(EffectFiles::ReloadChangedNow());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(EffectFiles::Error(), nullptr);
    EXPECT_EQ(Paint(effect), 0x800000u);
    EffectFiles::Forget(&effect);
    Gpu::ReleaseEffect(effect);
}

// Without a folder nothing is read from disk, even where a file of the
// asset's name lies in the working directory, and nothing is reloaded.
TEST_F(AssetFolderTest, WithoutAFolderTheFilesOfTheWorkingDirectoryAreNotRead) {
    Write(kRgbSplitFile, LevelEffect("0.25"));
    Write("Data/Textures/grid.png", "not a picture");
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    Gpu::Effect* effect = nullptr;
    std::unique_ptr<Texture> grid;
    const std::string err = Stderr([&] {
        EffectFiles::Load(&effect, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx");
        grid.reset(Texture::FromResource(kTexGrid));
    });
    fs::current_path(previous);
    EXPECT_EQ(err, "");
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->HasParameter("g_fLevel"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->width, 512u);
    Write(kRgbSplitFile, LevelEffect("0.5"));
    EXPECT_FALSE(EffectFiles::ReloadChangedNow());
    grid->Release();
    EffectFiles::Forget(&effect);
    Gpu::ReleaseEffect(effect);
}
