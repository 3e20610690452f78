// The asset prefetcher: what it decodes ahead is what the frame would have
// decoded itself, the loading screen waits for it rather than for a decoder
// when playing (its own pictures included), and a capture still loads
// exactly one asset per frame.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "assets/asset_source.h"
#include "assets/catalogue.h"
#include "assets/image.h"
#include "assets/mesh.h"
#include "assets/prefetch.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "effects/loading.h"
#include "platform/gpu.h"
#include "tests/effect_frame.h"
#include "tests/gpu_fixture.h"
#include "tests/x_fixtures.h"
#include "timeline/active_effects.h"
#include "timeline/effect.h"

namespace {

std::vector<uint32_t> Texels(Texture* t) {
    std::vector<uint32_t> texels(static_cast<size_t>(t->width) * t->height);
    EXPECT_TRUE(Gpu::ReadTexture(t->texture, texels.data()));
    return texels;
}

// Runs the loading screen frame by frame (its update, as the frame does)
// until it has loaded everything; the asset counts of the frames that loaded one.
std::vector<int> RunLoadingScreen(CLoading* loading, int maxFrames) {
    std::vector<int> loadedPerFrame;
    ShowState show;
    for (int frame = 0; frame < maxFrames && !loading->finished; ++frame) {
        const float before = loading->progress;
        loading->Update(FrameOf(0.0f), show);
        loadedPerFrame.push_back(loading->progress != before);
        if (!loading->finished && loading->progress == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // as a frame would take its time
    }
    return loadedPerFrame;
}

}  // namespace

TEST(AssetPrefetch, DecodesWhatTheFrameWouldAndTheLoadingScreenWaitsForIt) {
    ASSERT_TRUE(GpuFixture::Start(1280, 720, 1));
    ReleaseCatalogue();
    AssetPrefetch::Start(false);
    CLoading* loading = static_cast<CLoading*>(CreateEffect(kLoading, 0, 3.4028235e38f));
    const std::vector<int> loaded = RunLoadingScreen(loading, 200000);
    ASSERT_TRUE(loading->finished);
    // Its pictures arrive once decoded, without holding a frame for them.
    ASSERT_NE(loading->background, nullptr);
    ASSERT_NE(loading->pip, nullptr);
    int loads = 0;
    for (int l : loaded) loads += l;
    EXPECT_EQ(loads, kCatalogueSize);  // each asset once, never two in a frame
    for (int i = 0; i < kCatalogueSize; ++i) {
        AssetKind kind;
        const CatalogueEntry& e = GetCatalogueEntry(i, &kind);
        const bool present = kind == AssetKind::Mesh      ? GetMesh(e.resourceId) != nullptr
                             : kind == AssetKind::Texture ? GetTexture(e.resourceId) != nullptr
                             : kind == AssetKind::Effect  ? GetEffect(e.resourceId) != nullptr
                                                          : GetCubeTexture(e.resourceId) != nullptr;
        EXPECT_TRUE(present) << e.name;
    }
    // The same texels and geometry as decoded here and now.
    Texture* direct = Texture::FromResource(kTexLoader);  // not queued twice: read now
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(Texels(loading->background), Texels(direct));
    EXPECT_EQ(Texels(GetTexture(kTexLoader)), Texels(direct));
    DeleteTexture(direct);
    Mesh* head = Mesh::DecodeResource(kMeshHead);
    ASSERT_NE(head, nullptr);
    const MeshData& a = GetMesh(kMeshHead)->geometry;
    ASSERT_EQ(a.vertices.size(), head->geometry.vertices.size());
    EXPECT_EQ(std::memcmp(a.vertices.data(), head->geometry.vertices.data(), a.vertices.size() * sizeof a.vertices[0]),
              0);
    EXPECT_EQ(a.indices, head->geometry.indices);
    delete head;
    delete loading;
    ReleaseCatalogue();  // stops the prefetcher
}

TEST(AssetPrefetch, ACaptureStillLoadsOneAssetPerFrame) {
    ASSERT_TRUE(GpuFixture::Start(1280, 720, 1));
    ReleaseCatalogue();
    AssetPrefetch::Start(true);
    CLoading* loading = static_cast<CLoading*>(CreateEffect(kLoading, 0, 3.4028235e38f));
    const std::vector<int> loaded = RunLoadingScreen(loading, 1000);
    ASSERT_EQ(loaded.size(), static_cast<size_t>(kCatalogueSize + 1));  // the last frame finds none left
    for (int k = 0; k < kCatalogueSize; ++k) EXPECT_EQ(loaded[k], 1) << k;
    delete loading;
    ReleaseCatalogue();
}

TEST(AssetPrefetch, WhatItNeverQueuedOrStoppedWithIsTheFramesOwn) {
    ASSERT_TRUE(GpuFixture::Start(1280, 720, 1));
    ReleaseCatalogue();
    Image image;
    EXPECT_EQ(AssetPrefetch::TakePicture(kTexGrid, &image), AssetPrefetch::Taken::NotQueued);  // not running
    EXPECT_TRUE(AssetPrefetch::IsDecoded(kTexGrid));
    AssetPrefetch::Start(false);
    EXPECT_EQ(AssetPrefetch::TakePicture(12345, &image), AssetPrefetch::Taken::NotQueued);  // never queued
    // Stopped while it has decoded assets nobody took: they go with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    AssetPrefetch::Stop();
    EXPECT_EQ(AssetPrefetch::TakePicture(kTexLoader, &image), AssetPrefetch::Taken::NotQueued);
    EXPECT_TRUE(AssetPrefetch::IsDecoded(kTexLoader));
}

// Quitting while the prefetcher reads a mesh that takes its reader half a
// minute (a hostile file in --data): Stop ends the reader's process at once.
TEST(AssetPrefetch, StoppingDoesNotWaitForAMeshsReader) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumivane_prefetch_slow_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Data" / "meshs");
    const std::vector<uint8_t> slow = MakeXSlow(40000);
    std::ofstream(dir / "Data" / "meshs" / "t2_head.x", std::ios::binary)
        .write(reinterpret_cast<const char*>(slow.data()), static_cast<std::streamsize>(slow.size()));
    SetAssetFolder(dir.string());
    ReleaseCatalogue();
    AssetPrefetch::Start(false);
    // The loading screen's two pictures come first, then the head (once
    // they are taken: it decodes at most two ahead).
    for (int i = 0; i < 1000 && !AssetPrefetch::IsDecoded(kTexLoadingPip); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Image picture;
    EXPECT_EQ(AssetPrefetch::TakePicture(kTexLoader, &picture), AssetPrefetch::Taken::Decoded);
    EXPECT_EQ(AssetPrefetch::TakePicture(kTexLoadingPip, &picture), AssetPrefetch::Taken::Decoded);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(AssetPrefetch::IsDecoded(kMeshHead));  // its reader is at work
    const auto start = std::chrono::steady_clock::now();
    AssetPrefetch::Stop();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    SetAssetFolder("");
    std::filesystem::remove_all(dir);
    // Reading goes on afterwards: the show's own head comes in whole.
    Mesh* head = Mesh::DecodeResource(kMeshHead);
    EXPECT_NE(head, nullptr);
    delete head;
}
