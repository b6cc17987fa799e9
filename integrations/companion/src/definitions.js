// The module's actions, feedbacks and variables, over the keypad's state and a way to send it
// commands.
import { combineRgb } from '@companion-module/base'

const kMotions = [
	['up', 'Up'],
	['down', 'Down'],
	['left', 'Left'],
	['right', 'Right'],
	['left-up', 'Left and up'],
	['right-up', 'Right and up'],
	['left-down', 'Left and down'],
	['right-down', 'Right and down'],
	['zoom-tele', 'Zoom tele'],
	['zoom-wide', 'Zoom wide'],
	['focus-far', 'Focus far'],
	['focus-near', 'Focus near'],
].map(([id, label]) => ({ id, label }))

const cameraOption = {
	type: 'number',
	id: 'camera',
	label: 'Camera (0: the keypad\'s camera)',
	default: 0,
	min: 0,
	max: 64,
	asInteger: true,
}
const presetOption = { type: 'number', id: 'preset', label: 'Preset', default: 1, min: 1, max: 255, asInteger: true }

// The camera a command names: none for the keypad's own.
function cameraField(options) {
	return Number(options.camera) > 0 ? { camera: Number(options.camera) } : {}
}

export function actionDefinitions(module) {
	return {
		press: {
			name: 'Press (move while held)',
			description: 'On a button\'s down: the camera moves until Release, renewed while held',
			options: [
				cameraOption,
				{ type: 'dropdown', id: 'motion', label: 'Motion', default: 'up', choices: kMotions },
				{ type: 'number', id: 'speed', label: 'Speed (0: the keypad\'s)', default: 0, min: 0, max: 100, asInteger: true },
			],
			callback: ({ options }) => module.press(options),
		},
		release: {
			name: 'Release (stop the press)',
			description: 'On a button\'s up',
			options: [cameraOption],
			callback: ({ options }) => module.release(options),
		},
		stop: {
			name: 'Stop',
			options: [cameraOption],
			callback: ({ options }) => module.command('stop', cameraField(options)),
		},
		stop_all: {
			name: 'Stop all cameras',
			options: [],
			callback: () => module.command('stop', {}),
		},
		preset_recall: {
			name: 'Recall preset',
			options: [cameraOption, presetOption],
			callback: ({ options }) =>
				module.command('preset', { ...cameraField(options), number: Number(options.preset), action: 'recall' }),
		},
		preset_store: {
			name: 'Store preset',
			options: [cameraOption, presetOption],
			callback: ({ options }) =>
				module.command('preset', { ...cameraField(options), number: Number(options.preset), action: 'store' }),
		},
		select_camera: {
			name: 'Select camera',
			options: [{ ...cameraOption, label: 'Camera', default: 1, min: 1 }],
			callback: ({ options }) => module.command('select', { camera: Number(options.camera) }),
		},
		speed: {
			name: 'Set speed',
			options: [{ type: 'number', id: 'speed', label: 'Speed (1-100)', default: 50, min: 1, max: 100, asInteger: true }],
			callback: ({ options }) => module.command('speed', { speed: Number(options.speed) }),
		},
	}
}

const kActive = { bgcolor: combineRgb(0, 160, 0), color: combineRgb(255, 255, 255) }
const kWarning = { bgcolor: combineRgb(200, 0, 0), color: combineRgb(255, 255, 255) }

export function feedbackDefinitions(state) {
	return {
		camera_selected: {
			type: 'boolean',
			name: 'Camera selected',
			defaultStyle: kActive,
			options: [{ ...cameraOption, label: 'Camera', default: 1, min: 1 }],
			callback: ({ options }) => state.camera === Number(options.camera),
		},
		moving: {
			type: 'boolean',
			name: 'Camera moving',
			defaultStyle: kActive,
			options: [cameraOption],
			callback: ({ options }) => state.movingOf(options.camera) !== 'none',
		},
		on_preset: {
			type: 'boolean',
			name: 'On preset',
			description: 'The keypad\'s camera sits where a preset sent it',
			defaultStyle: kActive,
			options: [presetOption],
			callback: ({ options }) => state.position.preset === Number(options.preset),
		},
		camera_silent: {
			type: 'boolean',
			name: 'Camera not answering',
			defaultStyle: kWarning,
			options: [cameraOption],
			callback: ({ options }) => state.cameras.get(state.resolve(options.camera))?.silent === true,
		},
		link_lost: {
			type: 'boolean',
			name: 'Link lost',
			description: 'The serial device or a camera\'s connection is lost, or the keypad is not reached',
			defaultStyle: kWarning,
			options: [],
			callback: () => !state.reachable || state.lostLinks.size > 0,
		},
	}
}

export const kVariables = {
	camera: { name: 'The keypad\'s camera' },
	camera_name: { name: 'Its name' },
	moving: { name: 'Its motion, or none' },
	pan: { name: 'Its pan, degrees' },
	tilt: { name: 'Its tilt, degrees' },
	zoom: { name: 'Its zoom, 0 wide to 1 tele' },
	preset: { name: 'The preset it sits on' },
	speed: { name: 'The keypad\'s speed, 1-100' },
}
