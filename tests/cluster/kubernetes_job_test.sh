#!/usr/bin/env bash
# The Kubernetes Indexed Job of docs/capture-job.yaml, without a cluster:
# the manifests read back by kubectl where there is one (a client-side dry
# run) and checked together, the image the one docs/Dockerfile makes from a
# context holding the package alone, its part count its completions; then the pod's own command run here for each completion
# index, with the environment the Job gives it (JOB_COMPLETION_INDEX, the
# image's PATH and nothing else), and the parts joined and held against the
# one-machine capture.
#   kubernetes_job_test.sh DUNES SOURCE_DIR
set -u
dunes=$(realpath "$1")
manifest=$(realpath "$2")/docs/capture-job.yaml
dockerfile=$(realpath "$2")/docs/Dockerfile
docs=$(realpath "$2")/docs/capture.md
for program in ffmpeg ffprobe python3; do
  command -v "$program" >/dev/null || { echo "kubernetes job test: skipped: no $program"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/dunes-kubernetes.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/capture_compare.sh"

# The manifests read back by kubectl where there is one (--local: it decodes
# and prints them without asking a server), else by PyYAML, and checked
# together: the claim the Job mounts is there, each index has its own
# retries, the pods ask for memory and are held to a limit, the image names
# a registry. Printed for the rest, one a line: completions, image, the
# container's command, its argument.
if command -v kubectl >/dev/null; then
  objects=$(kubectl label --local --dry-run=client -f "$manifest" checked=yes -o json 2>&1) ||
    { echo "FAIL: kubectl cannot read the manifests: $objects"; exit 1; }
  reader=json
else
  echo "kubernetes job test: no kubectl: the manifests are read by PyYAML"
  objects=$(cat "$manifest")
  reader=yaml
fi
printf '%s\n' "$objects" >"$work/objects"
read_back=$(python3 - "$reader" "$work/objects" <<'PY'
import json, re, sys

with open(sys.argv[2]) as file:
    text = file.read()
if sys.argv[1] == "json":
    decoder, at, objects = json.JSONDecoder(), 0, []
    while text[at:].strip():
        while text[at].isspace():
            at += 1
        found, at = decoder.raw_decode(text, at)
        objects.append(found)
else:
    import yaml
    objects = [o for o in yaml.safe_load_all(text) if o]
faults = []
def need(ok, fault):
    if not ok:
        faults.append(fault)
def mebibytes(quantity):
    units = {"Ki": 1 / 1024, "Mi": 1, "Gi": 1024, "M": 1e6 / 2**20, "G": 1e9 / 2**20}
    number, unit = re.fullmatch(r"([0-9.]+)([A-Za-z]*)", str(quantity)).groups()
    return float(number) * units.get(unit, 1 / 2**20)
jobs = [o for o in objects if o["kind"] == "Job"]
claims = {o["metadata"]["name"] for o in objects if o["kind"] == "PersistentVolumeClaim"}
need(len(jobs) == 1, f"{len(jobs)} Jobs, not 1")
job = jobs[0]["spec"]
pod = job["template"]["spec"]
container = pod["containers"][0]
need(job.get("completionMode") == "Indexed", "completionMode is not Indexed")
need(job.get("backoffLimitPerIndex", 0) >= 1, "no backoffLimitPerIndex: one index failing uses up every retry")
need(job.get("ttlSecondsAfterFinished", 0) > 0, "no ttlSecondsAfterFinished: finished jobs stay for ever")
for volume in pod.get("volumes", []):
    claim = volume.get("persistentVolumeClaim", {}).get("claimName")
    need(claim is None or claim in claims, f"the volume {volume['name']} mounts the claim {claim}, which is not made")
    for made in objects:
        if made["kind"] == "PersistentVolumeClaim" and made["metadata"]["name"] == claim:
            need("ReadWriteMany" in made["spec"].get("accessModes", []), f"the claim {claim} is not ReadWriteMany")
resources = container.get("resources", {})
request = mebibytes(resources.get("requests", {}).get("memory", "0"))
limit = mebibytes(resources.get("limits", {}).get("memory", "0"))
# A part of the upload preset with its encoder peaks at 645 MiB.
need(645 <= request <= limit, f"memory asked {request:.0f} MiB, limit {limit:.0f} MiB: not both above 645 MiB")
need(re.match(r"[a-z0-9-]+(\.[a-z0-9-]+)+(:[0-9]+)?/", container["image"]) is not None,
     f"the image {container['image']} names no registry")
if faults:
    print("FAIL: " + "; ".join(faults))
    sys.exit(1)
print(job["completions"], container["image"], json.dumps(container["command"], separators=(",", ":")),
      container["args"][0], sep="\n")
PY
) || { echo "${read_back:-FAIL: the manifests cannot be read}"; exit 1; }
{ read -r completions; read -r image; read -r command; read -r args; } <<<"$read_back"
[ "$command" = '["sh","-c"]' ] || fail "the container's command is $command"
[[ "$args" == "/usr/games/dunes capture "*" --part \$JOB_COMPLETION_INDEX/$completions -o "* ]] ||
  fail "the pod's command is not /usr/games/dunes with part \$JOB_COMPLETION_INDEX of the $completions completions: $args"
# The image is the one docs/Dockerfile makes from the package, dunes in its
# PATH, from a build context that holds the package alone: the docs' lines
# that make it, run over a build folder with more in it.
grep -q '^FROM debian:12$' "$dockerfile" || fail "docs/Dockerfile is not made from debian:12"
grep -q 'apt-get install .*overthedunes_\*_amd64.deb' "$dockerfile" || fail "docs/Dockerfile does not install the package"
image_path=$(sed -n 's/^ENV PATH=//p' "$dockerfile")
[[ ":$image_path:" == *":/usr/games:"* ]] || fail "the image's PATH leaves out /usr/games: $image_path"
build=$(sed -n '/^```sh$/,/^```$/p' "$docs" | grep -A1 '^mkdir -p image ' | head -2)
[[ "$build" == *"docker build -f docs/Dockerfile -t $image image"* ]] ||
  fail "the docs do not build $image from the folder image: $build"
mkdir -p "$work/context/build-deb/_CPack_Packages" && cd "$work/context" || exit 1
touch build-deb/overthedunes_1.0.0_amd64.deb build-deb/_CPack_Packages/big build-deb/CMakeCache.txt
(eval "$(head -1 <<<"$build")") || fail "the docs' line that makes the build context: $(head -1 <<<"$build")"
[ "$(ls -A image 2>&1)" = overthedunes_1.0.0_amd64.deb ] || fail "the build context holds $(ls -A image 2>&1)"
cd "$work" || exit 1

one_machine_captures
last=$((part_count - 1))
for kind in mkv mp4; do
  mkdir "$work/parts-$kind"
  # The pod's command for a short capture: the part count, the options and
  # the kind changed, dunes and the volume where this machine has them.
  pod=${args//\/usr\/games\/dunes/$dunes}
  pod=${pod//\/parts/$work/parts-$kind}
  pod=${pod//--for-upload/${span[*]}}
  pod=${pod//\/$completions /\/$part_count }
  pod=${pod//.mp4/.$kind}
  for k in $(seq 0 $last); do
    said=$(cd "$work" && env -i PATH="$image_path" HOME=/root JOB_COMPLETION_INDEX=$k sh -c "$pod" 2>&1) ||
      fail "completion index $k, $kind: $said"
  done
  join_and_compare "kubernetes $kind" "$kind" "$work/parts-$kind"/part*."$kind"
done

if [ $failures -ne 0 ]; then exit 1; fi
echo "kubernetes job: all checks passed"
