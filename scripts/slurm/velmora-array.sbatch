#!/usr/bin/env bash
#SBATCH --job-name=velmora
#SBATCH --cpus-per-task=2
#SBATCH --output=velmora-%A_%a.out
#
# Runs a velmora job file as a Slurm job array: each task of the array runs one
# shard of the file, with as many lines at a time as it has CPUs.
#
#   sbatch --array=0-15 scripts/slurm/velmora-array.sbatch study.csv [--logs DIR]
#
# Tasks that were cut off (a node lost, a time limit) are simply submitted
# again: lines whose output exists are skipped. VELMORA names the velmora
# program when it is not on the PATH. Afterwards:
#
#   velmora run study.csv --merge-logs
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: sbatch --array=0-N scripts/slurm/velmora-array.sbatch JOBFILE [velmora run options]" >&2
  exit 2
fi
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
  echo "velmora-array.sbatch: not a task of a job array (submit it with sbatch --array=...)" >&2
  exit 2
fi
job_file=$1
shift

# Task ids may start anywhere and step (--array=8-38:2): shard K counts from 1.
first=${SLURM_ARRAY_TASK_MIN:-0}
step=${SLURM_ARRAY_TASK_STEP:-1}
shard=$(( (SLURM_ARRAY_TASK_ID - first) / step + 1 ))

exec "${VELMORA:-velmora}" run "$job_file" --shard "$shard/$SLURM_ARRAY_TASK_COUNT" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@"
