// The inputs of a batch: files as given, folders as every audio file beneath them (by name,
// hidden files skipped: macOS leaves "._loop.wav" shadows next to every copied loop).

import { readdirSync } from "node:fs";
import { extname, join } from "node:path";
import { AUDIO_EXTENSIONS } from "./audioFormat";

export interface DirectoryEntry {
  name: string;
  isDirectory: boolean;
}

export function listDirectory(path: string): DirectoryEntry[] {
  return readdirSync(path, { withFileTypes: true }).map((e) => ({ name: e.name, isDirectory: e.isDirectory() }));
}

export interface Inputs {
  files: string[];
  /** Arguments that gave no file: a folder without audio, an unreadable folder. */
  problems: { path: string; reason: string }[];
}

const isAudioName = (name: string) => !name.startsWith(".") && AUDIO_EXTENSIONS.includes(extname(name).toLowerCase());

export function expandInputs(
  args: readonly string[],
  isDirectory: (path: string) => boolean,
  list: (path: string) => DirectoryEntry[] = listDirectory,
): Inputs {
  const files: string[] = [];
  const problems: Inputs["problems"] = [];
  const walk = (dir: string, into: string[]) => {
    const entries = list(dir).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const e of entries) {
      if (e.isDirectory && !e.name.startsWith(".")) walk(join(dir, e.name), into);
      else if (!e.isDirectory && isAudioName(e.name)) into.push(join(dir, e.name));
    }
  };
  for (const arg of args) {
    if (!isDirectory(arg)) {
      files.push(arg);
      continue;
    }
    const found: string[] = [];
    try {
      walk(arg, found);
    } catch (e) {
      const code = (e as NodeJS.ErrnoException).code;
      problems.push({ path: arg, reason: code === "EACCES" ? "folder not readable (permission denied)" : `folder not readable (${String(e)})` });
      continue;
    }
    if (found.length === 0) problems.push({ path: arg, reason: `no audio files in this folder (looks for ${AUDIO_EXTENSIONS.join(" ")})` });
    files.push(...found);
  }
  return { files, problems };
}
