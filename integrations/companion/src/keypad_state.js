// What the module knows of the keypad, from its state and its events: the keypad's camera and
// speed, each camera's name, motion and silence, where the keypad's camera points, and the links
// that are lost.
export class KeypadState {
	camera = 0
	speed = 0
	cameras = new Map()
	position = {}
	lostLinks = new Set()
	// Whether the keypad answers now.
	reachable = false

	// The whole state, as GET /state and the "state" command give it.
	take(state) {
		this.camera = state.camera
		this.speed = state.speed
		this.cameras = new Map(state.cameras.map((camera) => [camera.camera, { ...camera }]))
		this.position = state.position ?? {}
	}

	// One event; true when it changed what the module shows.
	apply(event) {
		const camera = this.#camera(event.camera)
		switch (event.event) {
			case 'camera-selected':
				this.camera = event.camera
				return true
			case 'motion-started':
				camera.moving = event.motion
				return true
			case 'motion-stopped':
				camera.moving = 'none'
				return true
			case 'camera-not-answering':
			case 'camera-answering':
				camera.silent = event.event === 'camera-not-answering'
				return true
			case 'link-lost':
				this.lostLinks.add(event.link)
				return true
			case 'link-back':
				this.lostLinks.delete(event.link)
				return true
			case 'speed':
				this.speed = event.speed
				return true
			case 'position': {
				const { event: _event, ...position } = event
				this.position = position
				return true
			}
			default:
				return false
		}
	}

	// The camera an action or feedback names: 0 is the keypad's own.
	resolve(camera) {
		return Number(camera) > 0 ? Number(camera) : this.camera
	}

	movingOf(camera) {
		return this.cameras.get(this.resolve(camera))?.moving ?? 'none'
	}

	variables() {
		const selected = this.cameras.get(this.camera)
		return {
			camera: this.camera,
			camera_name: selected?.name ?? '',
			moving: selected?.moving ?? 'none',
			pan: this.position.pan,
			tilt: this.position.tilt,
			zoom: this.position.zoom,
			preset: this.position.preset,
			speed: this.speed,
		}
	}

	#camera(number) {
		if (!this.cameras.has(number)) this.cameras.set(number, { camera: number, moving: 'none', silent: false })
		return this.cameras.get(number)
	}
}
