import { defineConfig } from "vitest/config";

// Tindle's VST3 and LV2 plug-ins in real hosts (jalv, Ardour) under Xvfb with JACK's dummy backend.
export default defineConfig({
  test: {
    include: ["tests/hosts/**/*.e2e.test.ts"],
    environment: "node",
    passWithNoTests: true,
    testTimeout: 180_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});
