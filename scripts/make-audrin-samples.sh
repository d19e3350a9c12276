#!/usr/bin/env bash
# Makes Audrin's sample sounds and the small listening study shipped beside the
# program: synthesised speech (espeak-ng) turned into 16-bit stereo WAV files
# with sox, speech-shaped noise, and the study's trial lists and band levels.
#
#   scripts/make-audrin-samples.sh            writes into data/audrin
#   scripts/make-audrin-samples.sh OUTDIR     writes into OUTDIR instead
#
# Installs espeak-ng and sox with apt-get when they are missing. The output is
# the same on every run (sox runs in repeatable mode).
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-data/audrin}"

need=()
command -v espeak-ng >/dev/null || need+=(espeak-ng)
command -v sox >/dev/null || need+=(sox)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${need[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# speak TEXT RATE OUTFILE: a 16-bit stereo WAV of TEXT at RATE frames per second.
# The right channel is the left one 12 ms later and a little quieter, so the two
# channels differ the way a voice in a room does.
speak() {
  local text="$1" rate="$2" target="$3"
  espeak-ng -v en-gb -s 150 -w "$work/voice.wav" "$text"
  sox -R -q "$work/voice.wav" -r "$rate" -b 16 -c 2 "$target" \
    remix 1 1v0.8 delay 0 0.012 pad 0.15 0.25 norm -3
}

mkdir -p "$out/samples" "$out/Corpus1"

# The sound to try "Run Simulation" on: about two and a half seconds of speech at 44.1 kHz.
speak "Mind the gap, and hold the handrail." 44100 "$out/samples/Speech.wav"

# The corpus of the sample study: group-sentence.wav at 22.05 kHz.
speak "The boy ran down the path." 22050 "$out/Corpus1/1-1.wav"
speak "A cup of tea will help." 22050 "$out/Corpus1/1-2.wav"
speak "She opened the window." 22050 "$out/Corpus1/2-1.wav"
speak "The bus stops here." 22050 "$out/Corpus1/2-2.wav"

# Speech-shaped noise: pink noise band-limited to the voice range, with the gentle
# roll-off above 1 kHz of long-term speech spectra; two independent channels.
sox -R -q -n -r 22050 -b 16 -c 2 "$out/SpeechNoise.wav" \
  synth 2 pinknoise pinknoise highpass 120 lowpass 5000 equalizer 500 1q 3 treble -6 3000 fade 0.05 2 0.05 norm -6

# The study: two participants, each with the lists of the three conditions
# 0, Less and More. Fields: trial, group, sentence.
study="$out/samples/Study"
write_list() {  # folder, then lines
  local folder="$1"
  shift
  mkdir -p "$folder"
  printf '%s\r\n' "$@" >"$folder/Trials.txt"
}
write_list "$study/x1/0" "1,1,1" "2,2,1"
write_list "$study/x1/Less" "1,1,2" "2,2,2"
write_list "$study/x1/More" "1,2,1" "2,1,1"
write_list "$study/x2/0" "1,2,2" "2,1,2"
write_list "$study/x2/Less" "1,2,1" "2,1,1"
write_list "$study/x2/More" "1,1,1" "2,2,2"

# Band levels, one line per participant: seven left-ear bands, one unused field,
# seven right-ear bands (10 = unchanged, each step below is 10 dB more loss).
printf '%s\r\n' \
  "10,10,9,8,7,6,5,0,10,10,9,9,8,7,6" \
  "9,8,7,6,5,4,3,0,8,8,7,6,5,4,3" >"$study/BandLevels.txt"

# "Choose Folder" takes any file inside the study folder; this one explains that.
printf '%s\r\n' \
  "Sample listening study: 2 participants (folders x1 and x2)," \
  "each with the trial lists of the conditions 0, Less and More." \
  "In Batch Processing set 1. to 2 and choose this file with 2. Choose Folder;" \
  "then choose BandLevels.txt when a simulation button asks for a file." >"$study/Study.txt"

du -ch "$out/samples/Speech.wav" "$out/Corpus1" "$out/SpeechNoise.wav" | tail -1
