// Sample-level attack times. A detection frame only says that a hit began within about
// 10 ms; the attack itself is where the signal's short-block energy jumps most against
// what came just before, refined to the first sample that stands clear of that level.

export const BLOCK = 32;
const BEFORE_BLOCKS = 8;

export interface AttackSignal {
  x: Float32Array;
  /** 1: the first difference of x (transients of snare and hat); 0: x itself (kick). */
  emphasis: 0 | 1;
  /** Energy per block of BLOCK samples. */
  energy: Float64Array;
  /** Energy floor that keeps ratios sane in silence. */
  floor: number;
}

function sampleAt(a: AttackSignal, i: number): number {
  return a.emphasis === 1 ? a.x[i] - (i > 0 ? a.x[i - 1] : 0) : a.x[i];
}

export function attackSignal(x: Float32Array, emphasis: 0 | 1): AttackSignal {
  const blocks = Math.ceil(x.length / BLOCK);
  const energy = new Float64Array(blocks);
  let total = 0;
  let prev = 0;
  for (let b = 0; b < blocks; b++) {
    const end = Math.min(x.length, (b + 1) * BLOCK);
    let e = 0;
    for (let i = b * BLOCK; i < end; i++) {
      const v = emphasis === 1 ? x[i] - prev : x[i];
      prev = x[i];
      e += v * v;
    }
    energy[b] = e;
    total += e;
  }
  return { x, emphasis, energy, floor: 1e-6 * (total / Math.max(1, blocks)) + 1e-20 };
}

export interface Attack {
  sample: number;
  /** Block energy just after the attack against the blocks before it: a fresh hit jumps, a swell hardly does. */
  jump: number;
}

/** Attack of a hit sought between `from` and `to` (clip samples). */
export function findAttack(a: AttackSignal, from: number, to: number): Attack {
  const { energy, floor } = a;
  const firstBlock = Math.max(1, Math.floor(from / BLOCK));
  const lastBlock = Math.min(energy.length - 2, Math.ceil(to / BLOCK));
  let best = -1;
  let bestJump = -Infinity;
  let bestBefore = 0;
  for (let b = firstBlock; b <= lastBlock; b++) {
    let before = 0;
    let count = 0;
    for (let k = Math.max(0, b - BEFORE_BLOCKS); k < b; k++, count++) before += energy[k];
    before = before / Math.max(1, count);
    const after = 0.5 * (energy[b] + energy[b + 1]);
    const jump = (after + floor) / (before + floor);
    if (jump > bestJump) {
      bestJump = jump;
      best = b;
      bestBefore = before;
    }
  }
  if (best < 0) return { sample: Math.max(0, from), jump: 1 };
  // First sample in the block (or the one before) that clears the level before the attack.
  const level = 3 * Math.sqrt(bestBefore / BLOCK);
  const start = Math.max(0, (best - 1) * BLOCK);
  const end = Math.min(a.x.length, (best + 1) * BLOCK);
  let peak = 0;
  for (let i = start; i < end; i++) peak = Math.max(peak, Math.abs(sampleAt(a, i)));
  const clear = Math.max(level, 0.1 * peak);
  for (let i = start; i < end; i++) if (Math.abs(sampleAt(a, i)) >= clear) return { sample: i, jump: bestJump };
  return { sample: best * BLOCK, jump: bestJump };
}
