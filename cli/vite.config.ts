// Build of the command line: cli/main.ts and the page modules it uses, bundled into one
// ES module for plain `node` (build/cli/tindle.mjs). The audio decoders stay in node_modules:
// they load their WebAssembly codecs on demand, one per format met.

import { builtinModules } from "node:module";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const outDir = process.env.TINDLE_CLI_OUT ?? fileURLToPath(new URL("../build/cli", import.meta.url));
const external = [...builtinModules, ...builtinModules.map((m) => `node:${m}`), "audio-decode"];

export default defineConfig({
  publicDir: false,
  logLevel: "warn",
  build: {
    ssr: fileURLToPath(new URL("./main.ts", import.meta.url)),
    outDir,
    emptyOutDir: true,
    target: "node20",
    minify: false,
    sourcemap: false,
    reportCompressedSize: false,
    rollupOptions: {
      external,
      output: { entryFileNames: "tindle.mjs", format: "es", codeSplitting: false },
    },
  },
  ssr: { noExternal: true, external: ["audio-decode"] },
});
