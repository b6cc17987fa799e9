// The keypad's WebSocket API as the module speaks it: one connection, commands with ids answered
// by promise, events handed on, and a new connection after a lost one.
import { EventEmitter } from 'node:events'
import WebSocket from 'ws'

const kReplyTimeoutMs = 5000
const kFirstRetryMs = 1000
const kLongestRetryMs = 10000

export class TalveroClient extends EventEmitter {
	#url
	#token
	#socket = null
	#nextId = 1
	#pending = new Map()
	#retryMs = kFirstRetryMs
	#retryTimer = null
	#closed = false

	constructor({ host, port, token }) {
		super()
		this.#url = `ws://${host}:${port}/api/v1/ws`
		this.#token = token
	}

	get connected() {
		return this.#socket !== null && this.#socket.readyState === WebSocket.OPEN
	}

	connect() {
		this.#closed = false
		// The token goes in the header, not the URL, so that it stays out of logs.
		const socket = new WebSocket(this.#url, { headers: { Authorization: `Bearer ${this.#token}` } })
		this.#socket = socket
		socket.on('open', () => {
			this.#retryMs = kFirstRetryMs
			this.emit('open')
		})
		socket.on('message', (data, isBinary) => {
			if (!isBinary) this.#take(data.toString())
		})
		socket.on('unexpected-response', (_request, response) => {
			this.emit('refused', response.statusCode)
		})
		socket.on('error', (error) => this.emit('failure', error.message))
		socket.on('close', () => {
			if (this.#socket === socket) this.#socket = null
			for (const { reject, timer } of this.#pending.values()) {
				clearTimeout(timer)
				reject(new Error('the connection to the keypad closed'))
			}
			this.#pending.clear()
			this.emit('close')
			if (!this.#closed) this.#retry()
		})
	}

	// The reply to one command: {status, reply}.
	send(command, fields = {}) {
		if (!this.connected) return Promise.reject(new Error('not connected to the keypad'))
		const id = this.#nextId++
		return new Promise((resolve, reject) => {
			const timer = setTimeout(() => {
				this.#pending.delete(id)
				reject(new Error(`no reply to ${command} within ${kReplyTimeoutMs} ms`))
			}, kReplyTimeoutMs)
			this.#pending.set(id, { resolve, reject, timer })
			this.#socket.send(JSON.stringify({ id, command, ...fields }))
		})
	}

	close() {
		this.#closed = true
		clearTimeout(this.#retryTimer)
		this.#socket?.close()
		this.#socket = null
	}

	#take(text) {
		let message
		try {
			message = JSON.parse(text)
		} catch {
			return
		}
		const waiting = this.#pending.get(message.id)
		if (waiting) {
			this.#pending.delete(message.id)
			clearTimeout(waiting.timer)
			waiting.resolve({ status: message.status, reply: message.reply })
		} else if (typeof message.event === 'string') {
			this.emit('event', message)
		}
	}

	#retry() {
		clearTimeout(this.#retryTimer)
		this.#retryTimer = setTimeout(() => this.connect(), this.#retryMs)
		this.#retryMs = Math.min(this.#retryMs * 2, kLongestRetryMs)
	}
}
