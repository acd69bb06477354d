; A small typed STRIPS domain: a robot carries parcels between rooms.
(define (domain courier)
  (:requirements :strips :typing)
  (:types room parcel - object)
  (:predicates (robot-at ?r - room)
               (at ?p - parcel ?r - room)
               (holding ?p - parcel)
               (hand-free)
               (door ?from ?to - room))
  (:action move
    :parameters (?from ?to - room)
    :precondition (and (robot-at ?from) (door ?from ?to))
    :effect (and (robot-at ?to) (not (robot-at ?from))))
  (:action pick
    :parameters (?p - parcel ?r - room)
    :precondition (and (robot-at ?r) (at ?p ?r) (hand-free))
    :effect (and (holding ?p) (not (at ?p ?r)) (not (hand-free))))
  (:action drop
    :parameters (?p - parcel ?r - room)
    :precondition (and (robot-at ?r) (holding ?p))
    :effect (and (at ?p ?r) (hand-free) (not (holding ?p)))))
