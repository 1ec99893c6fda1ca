// Reads any audio file the command line accepts into a clip. WAV goes through our own reader
// (fast, and exact about what it refuses); the other formats through the WebAssembly decoders of
// `audio-decode`, fed in pieces so that an overlong file is refused early, never held whole.

import { closeSync, fstatSync, openSync, readSync } from "node:fs";
import { makeClip, type AudioClip } from "../page/src/audio/clip";
import { declaredDurationSec, FORMAT_NAMES, mp4Damage, SUPPORTED_FORMATS, sniffFormat, truncationOf, type AudioFormat } from "./audioFormat";
import { checkWavHeader, parseWavFile } from "./wavFile";

/** Longest input analysed: a long take or a whole song fits, a DJ set does not. */
export const MAX_SOURCE_SEC = 600;
/** Compressed files above this size are refused unread. */
export const MAX_COMPRESSED_BYTES = 512 * 1024 * 1024;
const HEAD_BYTES = 64 * 1024;
const FEED_BYTES = 1024 * 1024;

export class AudioFileError extends Error {}

export function formatDuration(sec: number): string {
  const s = Math.round(sec);
  const hms = [Math.floor(s / 3600), Math.floor(s / 60) % 60, s % 60];
  return hms[0] > 0 ? `${hms[0]}:${String(hms[1]).padStart(2, "0")}:${String(hms[2]).padStart(2, "0")}` : `${hms[1]}:${String(hms[2]).padStart(2, "0")}`;
}

/** The error for an overlong file; `sec` undefined when decoding stopped at the limit, not knowing the end. */
function tooLong(sec: number | undefined): AudioFileError {
  const length = sec === undefined ? `more than ${MAX_SOURCE_SEC / 60} minutes` : formatDuration(sec);
  return new AudioFileError(`too long: ${length} (the limit is ${MAX_SOURCE_SEC / 60} minutes)`);
}

function readAt(fd: number, length: number, position: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let got = 0;
  while (got < length) {
    const n = readSync(fd, bytes, got, length - got, position + got);
    if (n === 0) break;
    got += n;
  }
  return got === length ? bytes : bytes.subarray(0, got);
}

/** Reads and decodes one file; throws AudioFileError (or a file-system error) with a readable reason. */
export async function readAudioFile(path: string): Promise<AudioClip> {
  const fd = openSync(path, "r");
  try {
    const stat = fstatSync(fd);
    if (stat.isDirectory()) throw new AudioFileError("is a directory");
    if (stat.size === 0) throw new AudioFileError("empty file");
    const head = readAt(fd, Math.min(stat.size, HEAD_BYTES), 0);
    const format = sniffFormat(head);
    if (!format) throw new AudioFileError(`not an audio file (reads ${SUPPORTED_FORMATS})`);
    if (format === "wav") return readWav(fd, head, stat.size);
    if (stat.size > MAX_COMPRESSED_BYTES) throw new AudioFileError(`too large: ${Math.round(stat.size / 2 ** 20)} MB`);
    return await decodeCompressed(format, readAt(fd, stat.size, 0));
  } finally {
    closeSync(fd);
  }
}

function readWav(fd: number, head: Uint8Array, size: number): AudioClip {
  let info;
  try {
    info = checkWavHeader(head, size);
  } catch (e) {
    // A header longer than what was read (a large metadata chunk first): read it all.
    if (head.length < size) return parseWavFile(readAt(fd, size, 0));
    throw e;
  }
  const sec = info.frames / info.format.sampleRate;
  if (sec > MAX_SOURCE_SEC) throw tooLong(sec);
  return parseWavFile(readAt(fd, info.dataAt + info.dataBytes, 0));
}

type DecoderName = "mp3" | "flac" | "oga" | "opus" | "m4a" | "aac" | "aiff";

function decoderFor(format: AudioFormat, bytes: Uint8Array): DecoderName {
  if (format === "ogg") return String.fromCharCode(...bytes.subarray(28, 36)) === "OpusHead" ? "opus" : "oga";
  return format as DecoderName;
}

async function decodeCompressed(format: AudioFormat, bytes: Uint8Array): Promise<AudioClip> {
  const name = FORMAT_NAMES[format];
  const damage = format === "m4a" ? mp4Damage(bytes) : undefined;
  if (damage) throw new AudioFileError(damage);
  const declared = declaredDurationSec(format, bytes);
  if (declared !== undefined && declared > MAX_SOURCE_SEC) throw tooLong(declared);
  const pieces: Float32Array[][] = [];
  let sampleRate = 0;
  let frames = 0;
  let channelCount = 0;
  const take = (r: { channelData: Float32Array[]; sampleRate: number }) => {
    if (!r.channelData.length || !r.channelData[0].length) return;
    sampleRate ||= r.sampleRate;
    channelCount = Math.max(channelCount, r.channelData.length);
    pieces.push(r.channelData);
    frames += r.channelData[0].length;
    if (sampleRate > 0 && frames / sampleRate > MAX_SOURCE_SEC) throw tooLong(undefined);
  };
  let decoder;
  try {
    // Loaded on first use: a batch of WAV files never pays for the decoders' start-up.
    const { default: decode } = await import("audio-decode");
    decoder = await decode[decoderFor(format, bytes)]();
    for (let at = 0; at < bytes.length; at += FEED_BYTES) take(await decoder(bytes.subarray(at, at + FEED_BYTES)));
    take(await decoder());
  } catch (e) {
    decoder?.free();
    if (e instanceof AudioFileError) throw e;
    throw new AudioFileError(`cannot decode ${name}: ${e instanceof Error ? e.message : String(e)}`);
  }
  if (frames === 0 || sampleRate <= 0) throw new AudioFileError(`no audio frames (damaged or cut ${name} file?)`);
  const cut = truncationOf(format, bytes, frames);
  if (cut) throw new AudioFileError(cut);
  // A decoder may start a stream as mono and widen it later; narrower pieces repeat their channels.
  const channels = Array.from({ length: channelCount }, () => new Float32Array(frames));
  let at = 0;
  for (const piece of pieces) {
    for (let ch = 0; ch < channelCount; ch++) channels[ch].set(piece[ch % piece.length], at);
    at += piece[0].length;
  }
  return makeClip(sampleRate, channels);
}
