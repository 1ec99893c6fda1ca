// Recognises an audio file by its first bytes (never by its name) and checks, for the formats
// that declare their length, that the whole file is there. The decoders themselves stop quietly
// at the end of a cut file, so these checks are what turns a half download into an error.

export type AudioFormat = "wav" | "aiff" | "flac" | "mp3" | "aac" | "ogg" | "m4a";

export const FORMAT_NAMES: Record<AudioFormat, string> = {
  wav: "WAV",
  aiff: "AIFF",
  flac: "FLAC",
  mp3: "MP3",
  aac: "AAC",
  ogg: "Ogg",
  m4a: "M4A",
};

export const SUPPORTED_FORMATS = "WAV, AIFF, FLAC, MP3, Ogg Vorbis, M4A/AAC";

/** File-name endings a folder batch picks up. */
export const AUDIO_EXTENSIONS = [".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac", ".mp3", ".ogg", ".oga", ".m4a", ".mp4", ".aac"];

const ascii = (b: Uint8Array, at: number, n: number) => String.fromCharCode(...b.subarray(at, at + n));

/** Size of an ID3v2 tag at the start, or 0. */
export function id3Size(b: Uint8Array): number {
  if (b.length < 10 || ascii(b, 0, 3) !== "ID3") return 0;
  const size = ((b[6] & 0x7f) << 21) | ((b[7] & 0x7f) << 14) | ((b[8] & 0x7f) << 7) | (b[9] & 0x7f);
  return 10 + size + (b[5] & 0x10 ? 10 : 0);
}

/** The format of a file from its first bytes (64 KB is plenty), or undefined. */
export function sniffFormat(head: Uint8Array): AudioFormat | undefined {
  if (head.length >= 12) {
    const riff = ascii(head, 0, 4);
    if ((riff === "RIFF" || riff === "RIFX") && ascii(head, 8, 4) === "WAVE") return "wav";
    if (riff === "FORM" && ["AIFF", "AIFC"].includes(ascii(head, 8, 4))) return "aiff";
    if (ascii(head, 4, 4) === "ftyp") return "m4a";
  }
  if (head.length >= 4 && ascii(head, 0, 4) === "OggS") return "ogg";
  const at = id3Size(head);
  if (head.length >= at + 4 && ascii(head, at, 4) === "fLaC") return "flac";
  if (head.length >= at + 4 && head[at] === 0xff && (head[at + 1] & 0xe0) === 0xe0) {
    const layer = (head[at + 1] >> 1) & 3;
    if (layer === 0 && (head[at + 1] & 0xf0) === 0xf0) return "aac";
    if (layer !== 0 && mpegFrameBytes(head, at) > 0) return "mp3";
  }
  return undefined;
}

const MPEG_BITRATES = {
  v1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
  v2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
};
const MPEG_RATES = [44100, 48000, 32000];

/** Length of the MPEG layer III frame whose header is at `at`, or 0 when none is there. */
export function mpegFrameBytes(b: Uint8Array, at: number): number {
  if (at + 4 > b.length || b[at] !== 0xff || (b[at + 1] & 0xe0) !== 0xe0) return 0;
  const version = (b[at + 1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const layer = (b[at + 1] >> 1) & 3; // 1: layer III
  const bitrateIndex = b[at + 2] >> 4;
  const rateIndex = (b[at + 2] >> 2) & 3;
  if (version === 1 || layer !== 1 || bitrateIndex === 0 || bitrateIndex === 15 || rateIndex === 3) return 0;
  const v1 = version === 3;
  const bitrate = (v1 ? MPEG_BITRATES.v1 : MPEG_BITRATES.v2)[bitrateIndex] * 1000;
  const rate = MPEG_RATES[rateIndex] / (v1 ? 1 : version === 2 ? 2 : 4);
  const padding = (b[at + 2] >> 1) & 1;
  return Math.floor(((v1 ? 144 : 72) * bitrate) / rate) + padding;
}

/** Why an MP3 is incomplete: its last frame is cut, or it is shorter than its Xing header says. */
function mp3Truncation(b: Uint8Array): string | undefined {
  const start = id3Size(b);
  let at = start;
  // A trailing ID3v1 tag (128 bytes, "TAG") or APE tag ends the frames.
  let end = b.length;
  if (end - 128 >= at && ascii(b, end - 128, 3) === "TAG") end -= 128;
  const first = mpegFrameBytes(b, at);
  if (first === 0) return undefined;
  const xing = xingByteCount(b, at);
  if (xing !== undefined && xing > end - start) return `truncated file: ${end - start} of ${xing} bytes of MPEG frames present`;
  for (let size = first; size > 0; size = mpegFrameBytes(b, at)) {
    if (at + size > end) return `truncated file: the last MPEG frame is cut (${end - at} of ${size} bytes)`;
    at += size;
  }
  return undefined;
}

/** The byte count of a Xing/Info header in the first frame, when it has one. */
function xingByteCount(b: Uint8Array, frameAt: number): number | undefined {
  const limit = Math.min(b.length - 16, frameAt + 64);
  for (let p = frameAt + 4; p < limit; p++) {
    const tag = ascii(b, p, 4);
    if (tag !== "Xing" && tag !== "Info") continue;
    const flags = b[p + 7];
    if (!(flags & 2)) return undefined;
    const framesField = flags & 1 ? 4 : 0;
    const q = p + 8 + framesField;
    return ((b[q] << 24) | (b[q + 1] << 16) | (b[q + 2] << 8) | b[q + 3]) >>> 0;
  }
  return undefined;
}

/** The Xing/Info header's frame count (MPEG frames, not samples), when it has one. */
function xingFrameCount(b: Uint8Array, frameAt: number): number | undefined {
  const limit = Math.min(b.length - 12, frameAt + 64);
  for (let p = frameAt + 4; p < limit; p++) {
    const tag = ascii(b, p, 4);
    if (tag !== "Xing" && tag !== "Info") continue;
    if (!(b[p + 7] & 1)) return undefined;
    return ((b[p + 8] << 24) | (b[p + 9] << 16) | (b[p + 10] << 8) | b[p + 11]) >>> 0;
  }
  return undefined;
}

/** Duration a file declares in its header (FLAC's STREAMINFO, an MP3's Xing header), when it does. */
export function declaredDurationSec(format: AudioFormat, b: Uint8Array): number | undefined {
  if (format === "flac") {
    const at = id3Size(b) + 8;
    if (b.length < at + 18) return undefined;
    const rate = (b[at + 10] << 12) | (b[at + 11] << 4) | (b[at + 12] >> 4);
    const frames = flacDeclaredFrames(b);
    return rate > 0 && frames > 0 ? frames / rate : undefined;
  }
  if (format === "mp3") {
    const at = id3Size(b);
    if (mpegFrameBytes(b, at) === 0) return undefined;
    const frames = xingFrameCount(b, at);
    const version = (b[at + 1] >> 3) & 3;
    const rate = MPEG_RATES[(b[at + 2] >> 2) & 3] / (version === 3 ? 1 : version === 2 ? 2 : 4);
    return frames !== undefined ? (frames * (version === 3 ? 1152 : 576)) / rate : undefined;
  }
  return undefined;
}

/** Total sample frames declared in FLAC's STREAMINFO (0 when unknown). */
export function flacDeclaredFrames(b: Uint8Array): number {
  const at = id3Size(b) + 4 + 4; // "fLaC", block header
  if (b.length < at + 18) return 0;
  const high = b[at + 13] & 0x0f;
  const low = ((b[at + 14] << 24) | (b[at + 15] << 16) | (b[at + 16] << 8) | b[at + 17]) >>> 0;
  return high * 2 ** 32 + low;
}

/** The last Ogg page must be whole and flagged end-of-stream. */
function oggTruncation(b: Uint8Array): string | undefined {
  for (let p = b.length - 27; p >= 0; p--) {
    if (b[p] !== 0x4f || ascii(b, p, 4) !== "OggS") continue;
    const segments = b[p + 26];
    if (p + 27 + segments > b.length) return "truncated file: the last Ogg page is cut";
    let body = 0;
    for (let i = 0; i < segments; i++) body += b[p + 27 + i];
    if (p + 27 + segments + body > b.length) return "truncated file: the last Ogg page is cut";
    return b[p + 5] & 4 ? undefined : "truncated file: the Ogg stream has no end page";
  }
  return undefined;
}

/** Sample frames declared in an AIFF "COMM" chunk (undefined without one). */
function aiffDeclaredFrames(b: Uint8Array): number | undefined {
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  for (let at = 12; at + 8 <= b.length; ) {
    const size = view.getUint32(at + 4);
    if (ascii(b, at, 4) === "COMM" && at + 14 <= b.length) return view.getUint32(at + 10);
    at += 8 + size + (size & 1);
  }
  return undefined;
}

/**
 * Checks a decoded file against what its container declares; returns what is wrong, or undefined.
 * `framesDecoded` is the decoder's output length.
 */
export function truncationOf(format: AudioFormat, bytes: Uint8Array, framesDecoded: number): string | undefined {
  switch (format) {
    case "mp3":
      return mp3Truncation(bytes);
    case "ogg":
      return oggTruncation(bytes);
    case "flac": {
      const declared = flacDeclaredFrames(bytes);
      return declared > 0 && framesDecoded < declared ? `truncated or damaged file: ${framesDecoded} of ${declared} sample frames decode` : undefined;
    }
    case "aiff": {
      const declared = aiffDeclaredFrames(bytes);
      return declared !== undefined && framesDecoded < declared ? `truncated or damaged file: ${framesDecoded} of ${declared} sample frames decode` : undefined;
    }
    default:
      return undefined;
  }
}

// MP4 boxes whose children are boxes, and tables whose entry count sets a decoder's loop: a count
// larger than its box can hold (a damaged file) would have the decoder count to four billion.
const MP4_CONTAINERS = new Set(["moov", "trak", "mdia", "minf", "stbl", "edts", "moof", "traf", "mvex"]);

/** Bytes per entry of a table box, from its version and flags; undefined for boxes that are not tables. */
function mp4EntryBytes(type: string, version: number, flags: number): number | undefined {
  switch (type) {
    case "elst":
      return version === 1 ? 20 : 12;
    case "stts":
    case "ctts":
    case "co64":
      return 8;
    case "stsc":
      return 12;
    case "stco":
      return 4;
    case "trun":
      return 4 * [0x100, 0x200, 0x400, 0x800].filter((bit) => flags & bit).length;
    default:
      return undefined;
  }
}

/** What is wrong with an MP4 file's box structure, as far as the decoders rely on it, or undefined. */
export function mp4Damage(b: Uint8Array): string | undefined {
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const walk = (from: number, to: number, depth: number): string | undefined => {
    for (let at = from; at + 8 <= to; ) {
      let size = view.getUint32(at);
      const type = ascii(b, at + 4, 4);
      let header = 8;
      if (size === 1) {
        if (at + 16 > to) return `damaged file: the "${type}" box is cut`;
        size = view.getUint32(at + 8) * 2 ** 32 + view.getUint32(at + 12);
        header = 16;
      } else if (size === 0) {
        size = to - at;
      }
      if (size < header) return `damaged file: a "${type}" box of ${size} bytes`;
      const end = at + size;
      // The last top-level box may run past the end (a cut "mdat"); inside a container nothing may.
      if (end > to && depth > 0) return `damaged file: the "${type}" box runs past its parent`;
      const bodyEnd = Math.min(end, to);
      if (MP4_CONTAINERS.has(type)) {
        const inner = walk(at + header, bodyEnd, depth + 1);
        if (inner) return inner;
      } else if (type === "stsz" && at + header + 12 <= bodyEnd) {
        const sampleSize = view.getUint32(at + header + 4);
        const count = view.getUint32(at + header + 8);
        if (sampleSize === 0 && count * 4 > bodyEnd - (at + header + 12)) return `damaged file: the "stsz" box lists ${count} samples in ${size} bytes`;
      } else if (at + header + 8 <= bodyEnd) {
        const fullBox = view.getUint32(at + header);
        const entryBytes = mp4EntryBytes(type, fullBox >>> 24, fullBox & 0xffffff);
        if (entryBytes !== undefined) {
          const count = view.getUint32(at + header + 4);
          // A track run may carry a data offset and first-sample flags before its entries.
          const extra = type === "trun" ? ((fullBox & 1) + ((fullBox >> 2) & 1)) * 4 : 0;
          if (count * entryBytes > bodyEnd - (at + header + 8 + extra)) return `damaged file: the "${type}" box lists ${count} entries in ${size} bytes`;
        }
      }
      at = end;
    }
    return undefined;
  };
  return walk(0, b.length, 0);
}
